// Damaged and crafted Video CD images, made here from a generated one, given
// to the player every way a user gives it a disc: dropped on the window,
// added in the editor, named by a saved list, or in a drive for Alt+V. The
// window lives on and says what is wrong; a sound disc plays.
#include "platform/application.h"
#include "movielist/formmovielist.h"
#include "app/appforms.h"
#include "disc/drives.h"
#include "playback/mci/mcidevice.h"
#include "disc/videocddisc.h"
#include "widgets/filedialogs.h"
#include "widgets/messagebox.h"
#include "playerwindow.h"
#include "videocdfixture.h"

#include <QAction>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

namespace {
const QString notVideoCd = QStringLiteral("The disc is not a Video CD.");
const QString damaged = QStringLiteral("The file is not a disc image that can be read, or it is damaged.");
const QString notFound = QStringLiteral("The file was not found.");
} // namespace

class TestVideoCdDamage : public QObject {
    Q_OBJECT
    PlayerWindow w;
    Player* player = nullptr;
    TFormMain* form = nullptr;
    TFormMovieList* editor = nullptr;
    QStringList boxes;
    VideoCdImage image;

    // The disc the row names, damaged as it says; a cue sheet or an image.
    QByteArray disc(const QString& damage)
    {
        QByteArray bin = readBytes(image.bin);
        const qsizetype root = dataOf(16) + 156;
        const auto entries = [&bin, this] {
            return dataOf(little32(bin, recordOf(bin, image.disc == "svcd" ? "SVCD/ENTRIES.SVD" : "VCD/ENTRIES.VCD") + 2));
        };
        if (damage == QLatin1String("record length")) {
            // The length of the first track's record in the tracks' folder.
            QByteArray track = trackPath(1).mid(1);
            track.chop(4);
            bin[recordOf(bin, track)] = 0x10;
        } else if (damage == QLatin1String("entry count")) {
            bin[entries() + 10] = char(0xFF);
            bin[entries() + 11] = char(0xFF);
        } else if (damage == QLatin1String("entry outside its track")) {
            bin[entries() + 12] = 0x03; // the first entry, at the start of track 2
        } else if (damage == QLatin1String("root loop")) {
            putBothWays(bin, root + 2, 16); // the root is the volume descriptor
        } else if (damage == QLatin1String("root size")) {
            putBothWays(bin, root + 10, 0x7FFFF800);
        } else if (damage == QLatin1String("cue with LF line ends")) {
            // As written by hand: a remark first, no line indented.
            QByteArray sheet = "REM COMMENT \"two tracks\"\n";
            for (const QByteArray& line : readBytes(image.cue).split('\n'))
                if (!line.trimmed().isEmpty())
                    sheet += line.trimmed() + '\n';
            writeBytes(image.cue, sheet);
        } else if (damage == QLatin1String("chunk size")) {
            QByteArray nrg = image.generated(".nrg");
            const qsizetype chunk = nrg.lastIndexOf("ETNF");
            nrg.replace(chunk + 4, 4, QByteArray::fromHex("ffffff00"));
            const QByteArray path = image.folder + "/Nero 'disc' \xfd.nrg";
            writeBytes(path, nrg);
            return path;
        }
        writeBytes(image.bin, bin);
        return image.cue;
    }

    // The path of a track of the disc on the disc, from 1.
    QByteArray trackPath(int track) const
    {
        const QByteArray number = QByteArray::number(track).rightJustified(2, '0');
        return image.disc == "svcd" ? "/MPEG2/AVSEQ" + number + ".MPG" : "/MPEGAV/AVSEQ" + number + ".DAT";
    }
    int trackCount() const { return image.disc == "disc" ? 2 : 3; }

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
        w.make();
        player = w.player.get();
        form = w.form.get();
        // Nothing from the (empty) command line; the status tick runs on.
        player->StopTimers();
        player->StatusTimer()->start();
        player->SetDeviceType("MPEGVideo");
        form->resize(400, 400);
        form->show();
        editor = new TFormMovieList(player);
        FormMovieList = editor;
    }
    void cleanup()
    {
        TFileDialog::setHook({});
        FormMovieList = nullptr;
        delete editor;
        editor = nullptr;
        w.destroy();
        form = nullptr;
        player = nullptr;
        SetDriveStandIn(QByteArray(), QByteArray());
        SetDevicesFolder(QByteArray());
        SetMountsFileName(QByteArray());
        QCOMPARE(openMciDeviceCount(), 0);
    }

    void damagedDiscsLeaveTheWindowAlive_data()
    {
        QTest::addColumn<QByteArray>("disc");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("way");
        // What the user is told when the image is named, and when one of its
        // tracks is; nothing for a disc that plays.
        QTest::addColumn<QString>("forImage");
        QTest::addColumn<QString>("forTrack");
        const struct {
            const char* disc;
            const char* damage;
            QString forImage, forTrack;
        } damages[] = {
            {"disc", "record length", notVideoCd, notFound},
            {"disc", "chunk size", damaged, damaged},
            {"disc", "root loop", damaged, damaged},
            {"disc", "root size", damaged, damaged},
            {"disc", "cue with LF line ends", QString(), QString()},
            {"svcd", "as made", QString(), QString()},
            {"svcd", "record length", notVideoCd, notFound},
            {"svcd", "chunk size", damaged, damaged},
            {"svcd", "root loop", damaged, damaged},
            {"svcd", "root size", damaged, damaged},
            {"svcd", "cue with LF line ends", QString(), QString()},
            // A damaged list of entry points is left unread; the disc plays.
            {"svcd", "entry count", QString(), QString()},
            {"entries", "entry count", QString(), QString()},
            {"entries", "entry outside its track", QString(), QString()},
        };
        for (const auto& d : damages)
            for (const char* way : {"drop", "editor", "saved list", "drive"})
                QTest::addRow("%s, %s, %s", d.disc, d.damage, way) << QByteArray(d.disc) << QString::fromLatin1(d.damage)
                                                                  << QString::fromLatin1(way) << d.forImage << d.forTrack;
    }
    void damagedDiscsLeaveTheWindowAlive()
    {
        QFETCH(QByteArray, disc);
        QFETCH(QString, damage);
        QFETCH(QString, way);
        QFETCH(QString, forImage);
        QFETCH(QString, forTrack);
        if (disc != image.disc)
            image.make(disc);
        const QByteArray source = this->disc(damage);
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
            partOf<QAction>(form, "ItemVideoCD")->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(!player->VideoCDSearching(), 30000);
            // A disc that is no Video CD is no find, and finding nothing is silent.
            told.clear();
            QCOMPARE(player->Movies().MovieCount(), plays ? trackCount() : 0);
            if (plays)
                QCOMPARE(player->Movies().GetMovieField(0, mfFile), device + trackPath(1));
        } else if (way == QLatin1String("saved list")) {
            // A list saved while the disc was sound names its tracks.
            const QByteArray list = image.folder + "/saved list.mls";
            writeBytes(list, '"' + source + trackPath(1) + "\"\r\n\"" + source + trackPath(2) + "\"\r\n");
            player->Movies().AddMovies({list}, false);
            QCOMPARE(player->Movies().MovieCount(), 2);
            form->BitBtnPlayClick();
            told = forTrack;
        } else {
            // The image is read off the window's thread; the list takes its
            // tracks once the reader has answered.
            if (way == QLatin1String("drop")) {
                drop(source);
                QTRY_VERIFY_WITH_TIMEOUT(!player->LoadingMovies(), 20000);
            } else {
                TFileDialog::setHook([source](TFileDialog& d) {
                    d.Files = {source};
                    d.FileName = source;
                    return true;
                });
                editor->ButtonAddClick();
                QTRY_VERIFY_WITH_TIMEOUT(!player->LoadingMovies(), 20000);
                form->BitBtnPlayClick();
            }
            // A damaged image stays one entry: playing it tells what is wrong.
            QCOMPARE(player->Movies().MovieCount(), plays ? trackCount() : 1);
        }

        if (plays && way != QLatin1String("drive"))
            QCOMPARE(player->Movies().GetMovieField(0, mfTitle), QByteArray("AVSEQ01"));
        // The disc is read while the window answers.
        QTRY_VERIFY_WITH_TIMEOUT(!player->Opening(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(player->State(), plays ? psPlaying : psClosed, 10000);
        QCOMPARE(boxes, told.isEmpty() ? QStringList() : QStringList{told});
        // The window still answers its user.
        partOf<QPushButton>(form, "BitBtnStop")->click();
        QVERIFY(form->isVisible());
        QCOMPARE(player->State(), psClosed);
    }
};

QTEST_MAIN(TestVideoCdDamage)
#include "test_videocddamage.moc"
