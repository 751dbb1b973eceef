// Damaged and crafted Video CD images, made here from a generated one, given
// to the player every way a user gives it a disc: dropped on the window,
// added in the editor, named by a saved list, or in a drive for Alt+V. The
// window lives on and says what is wrong; a sound disc plays.
#include "app/application.h"
#include "main/formmain.h"
#include "movielist/formmovielist.h"
#include "app/appforms.h"
#include "platform/drives.h"
#include "platform/mci/mcidevice.h"
#include "platform/videocddisc.h"
#include "platform/widgets/filedialogs.h"
#include "platform/widgets/messagebox.h"
#include "videocdfixture.h"

#include <QAction>
#include <QMimeData>
#include <QPushButton>
#include <QtTest>

#include <dirent.h>
#include <sys/stat.h>

namespace {
const QString notVideoCd = QStringLiteral("The disc is not a Video CD.");
const QString damaged = QStringLiteral("The file is not a disc image that can be read, or it is damaged.");
const QString notFound = QStringLiteral("The file was not found.");

constexpr qsizetype rawSector = 2352;
// The data of a sector of a raw Mode 2 image.
qsizetype dataOf(std::uint32_t lsn)
{
    return qsizetype(lsn) * rawSector + 24;
}

std::uint32_t little32(const QByteArray& b, qsizetype at)
{
    return std::uint32_t(quint8(b[at])) | std::uint32_t(quint8(b[at + 1])) << 8 | std::uint32_t(quint8(b[at + 2])) << 16
        | std::uint32_t(quint8(b[at + 3])) << 24;
}

// A number of a directory record, written both ways as the file system has it.
void putBothWays(QByteArray& b, qsizetype at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        b[at + i] = char(v >> (8 * i));
        b[at + 7 - i] = char(v >> (8 * i));
    }
}

// The place of the record named name in the folder whose first sector is lsn.
qsizetype recordNamed(const QByteArray& bin, std::uint32_t lsn, const QByteArray& name)
{
    for (qsizetype at = dataOf(lsn); at < dataOf(lsn) + 2048 && bin[at] != 0; at += quint8(bin[at]))
        if (bin.mid(at + 33, quint8(bin[at + 32])).startsWith(name))
            return at;
    qFatal("no record %s", name.constData());
}

// By the path's bytes: the image's folder has a name that is not UTF-8.
QByteArray readAll(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        qFatal("cannot read %s", path.constData());
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    const bool read = ::read(fd, bytes.data(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    if (!read)
        qFatal("cannot read %s", path.constData());
    return bytes;
}

// Any block device of the machine: the drive list takes block devices only.
QByteArray anyBlockDevice()
{
    QByteArray found;
    if (DIR* dir = ::opendir("/dev")) {
        while (dirent* e = ::readdir(dir)) {
            const QByteArray path = QByteArray("/dev/") + e->d_name;
            struct stat st {};
            if (::lstat(path.constData(), &st) == 0 && S_ISBLK(st.st_mode)) {
                found = path;
                break;
            }
        }
        ::closedir(dir);
    }
    return found;
}
} // namespace

class TestVideoCdDamage : public QObject {
    Q_OBJECT
    TFormMain* form = nullptr;
    TFormMovieList* editor = nullptr;
    QStringList boxes;
    VideoCdImage image;

    // The disc the row names, damaged as it says; a cue sheet or an image.
    QByteArray disc(const QString& damage)
    {
        QByteArray bin = readAll(image.bin);
        const qsizetype root = dataOf(16) + 156;
        if (damage == QLatin1String("record length")) {
            // The length of the first track's record in the MPEGAV folder.
            const std::uint32_t rootLsn = little32(bin, root + 2);
            const std::uint32_t mpegav = little32(bin, recordNamed(bin, rootLsn, "MPEGAV") + 2);
            bin[recordNamed(bin, mpegav, "AVSEQ01")] = 0x10;
        } else if (damage == QLatin1String("root loop")) {
            putBothWays(bin, root + 2, 16); // the root is the volume descriptor
        } else if (damage == QLatin1String("root size")) {
            putBothWays(bin, root + 10, 0x7FFFF800);
        } else if (damage == QLatin1String("cue with LF line ends")) {
            // As written by hand: a remark first, no line indented.
            QByteArray sheet = "REM COMMENT \"two tracks\"\n";
            for (const QByteArray& line : readAll(image.cue).split('\n'))
                if (!line.trimmed().isEmpty())
                    sheet += line.trimmed() + '\n';
            writeBytes(image.cue, sheet);
        } else if (damage == QLatin1String("chunk size")) {
            QByteArray nrg = readAll(mediaPath("vcd/disc.nrg"));
            const qsizetype chunk = nrg.lastIndexOf("ETNF");
            nrg.replace(chunk + 4, 4, QByteArray::fromHex("ffffff00"));
            const QByteArray path = image.folder + "/Nero 'disc' \xfd.nrg";
            writeBytes(path, nrg);
            return path;
        }
        writeBytes(image.bin, bin);
        return image.cue;
    }

    // Shows a drop of path on the main window, as a file manager sends it.
    void drop(const QByteArray& path)
    {
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), "file://" + path.toPercentEncoding("/") + "\r\n");
        form->WMDropFiles(&data);
    }

private slots:
    void initTestCase()
    {
        isolateUserFolders();
        MessageBox::setHook([this](MessageBox::Kind, const QString& text) {
            boxes << text;
            return MessageBox::Ok;
        });
    }
    void init()
    {
        boxes.clear();
        image.make();
        form = new TFormMain();
        form->TimerOpen->stop();
        form->DeviceName = "MPEGVideo";
        form->resize(400, 400);
        form->show();
        editor = new TFormMovieList();
        FormMovieList = editor;
    }
    void cleanup()
    {
        TFileDialog::setHook({});
        FormMovieList = nullptr;
        delete editor;
        delete form;
        form = nullptr;
        SetDriveStandIn(QByteArray(), QByteArray());
        SetDevicesFolder(QByteArray());
        SetMountsFileName(QByteArray());
        QCOMPARE(openMciDeviceCount(), 0);
    }

    void damagedDiscsLeaveTheWindowAlive_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("way");
        // What the user is told when the image is named, and when one of its
        // tracks is; nothing for a disc that plays.
        QTest::addColumn<QString>("forImage");
        QTest::addColumn<QString>("forTrack");
        const struct {
            const char* damage;
            QString forImage, forTrack;
        } damages[] = {
            {"record length", notVideoCd, notFound},
            {"chunk size", damaged, damaged},
            {"root loop", damaged, damaged},
            {"root size", damaged, damaged},
            {"cue with LF line ends", QString(), QString()},
        };
        for (const auto& d : damages)
            for (const char* way : {"drop", "editor", "saved list", "drive"})
                QTest::addRow("%s, %s", d.damage, way)
                    << QString::fromLatin1(d.damage) << QString::fromLatin1(way) << d.forImage << d.forTrack;
    }
    void damagedDiscsLeaveTheWindowAlive()
    {
        QFETCH(QString, damage);
        QFETCH(QString, way);
        QFETCH(QString, forImage);
        QFETCH(QString, forTrack);
        const QByteArray source = disc(damage);
        const bool plays = forImage.isEmpty();
        QString told = forImage;

        if (way == QLatin1String("drive")) {
            // The disc in a drive nobody mounted, found by Alt+V.
            const QByteArray device = anyBlockDevice();
            if (device.isEmpty())
                QSKIP("no block device to stand in for a drive");
            const QByteArray devices = image.folder + "/dev";
            QVERIFY(::mkdir(devices.constData(), 0700) == 0);
            QVERIFY(::symlink(device.constData(), (devices + "/sr0").constData()) == 0);
            SetDevicesFolder(devices);
            writeBytes(image.folder + "/mounts", "");
            SetMountsFileName(image.folder + "/mounts");
            SetDriveStandIn(device, source);
            form->ItemVideoCD->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(!form->VideoCDSearching(), 30000);
            // A disc that is no Video CD is no find, and finding nothing is silent.
            told.clear();
            QCOMPARE(form->MovieCount(), plays ? 2 : 0);
            if (plays)
                QCOMPARE(form->GetMovieField(0, 0), device + "/MPEGAV/AVSEQ01.DAT");
        } else if (way == QLatin1String("saved list")) {
            // A list saved while the disc was sound names its tracks.
            const QByteArray list = image.folder + "/saved list.mls";
            writeBytes(list, '"' + source + "/MPEGAV/AVSEQ01.DAT\"\r\n\"" + source + "/MPEGAV/AVSEQ02.DAT\"\r\n");
            form->AddMovies({list}, false);
            QCOMPARE(form->MovieCount(), 2);
            form->BitBtnPlayClick();
            told = forTrack;
        } else {
            if (way == QLatin1String("drop")) {
                drop(source);
            } else {
                TFileDialog::setHook([source](TFileDialog& d) {
                    d.Files = {source};
                    d.FileName = source;
                    return true;
                });
                editor->ButtonAddClick();
                form->BitBtnPlayClick();
            }
            // A damaged image stays one entry: playing it tells what is wrong.
            QCOMPARE(form->MovieCount(), plays ? 2 : 1);
        }

        if (plays && way != QLatin1String("drive"))
            QCOMPARE(form->GetMovieField(0, 1), QByteArray("AVSEQ01"));
        QTRY_COMPARE_WITH_TIMEOUT(form->PlayerState, plays ? psPlaying : psClosed, 10000);
        QCOMPARE(boxes, told.isEmpty() ? QStringList() : QStringList{told});
        // The window still answers its user.
        form->BitBtnStop->click();
        QVERIFY(form->isVisible());
        QCOMPARE(form->PlayerState, psClosed);
    }
};

QTEST_MAIN(TestVideoCdDamage)
#include "test_videocddamage.moc"
