// The player with a Video CD, as a user has it: a disc image added to the
// list plays track after track to the right pictures, and so does a mounted
// disc whose tracks are ordinary files.
#include "platform/application.h"
#include "platform/options.h"
#include "disc/drives.h"
#include "playback/video/videosurface.h"
#include "widgets/messagebox.h"
#include "playerwindow.h"
#include "testsupport.h"
#include "videocdfixture.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
// Top left, top right, bottom left, bottom right of each track's picture.
const QList<QRgb> firstTrack{qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(255, 255, 0)};
// The order is the one in which shows() visits the quarters, and it reads exactly four entries
// from the list.
const QList<QRgb> secondTrack{qRgb(255, 0, 255), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0, 255, 255)};

// Made for polling: it answers false while there is no frame yet or the old picture still stands,
// and the QTRY macros ask again until it turns true or time runs out.
bool shows(const QImage& frame, const QList<QRgb>& corners)
{
    if (frame.isNull())
        return false;
    const int w = frame.width();
    const int h = frame.height();
    const QPoint at[] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    for (int i = 0; i < 4; ++i)
        if (!isColour(frame.pixel(at[i]), corners[i]))
            return false;
    return true;
}
} // namespace

class TestVideoCdPlayer : public QObject {
    Q_OBJECT
    PlayerWindow w;
    Player* player = nullptr;
    TFormMain* form = nullptr;
    // Texts of the message boxes shown since init(), in order. An empty list at the end of a test
    // means that the player had nothing to complain about.
    QStringList boxes;

    QImage picture() const { return partOf<VideoSurface>(form, "MovieSurface")->frame(); }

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
        w.make();
        player = w.player.get();
        form = w.form.get();
        // Nothing from the (empty) command line; the status tick runs on.
        player->StopTimers();
        player->StatusTimer()->start();
        player->SetDeviceType("MPEGVideo");
        form->resize(400, 400);
        form->show();
    }
    void cleanup()
    {
        w.destroy();
        form = nullptr;
        player = nullptr;
        SetMountsFileName(QByteArray());
    }

    void imagePlaysTrackAfterTrack()
    {
        VideoCdImage image;
        image.make();
        player->Movies().AddMovies({image.cue}, false);
        QCOMPARE(player->Movies().MovieCount(), 2);
        QCOMPARE(player->Movies().GetMovieField(0, mfTitle), QByteArray("AVSEQ01"));
        QCOMPARE(player->Movies().GetMovieField(1, mfTitle), QByteArray("AVSEQ02"));
        form->BitBtnPlayClick();
        QTRY_COMPARE_WITH_TIMEOUT(player->State(), psPlaying, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shows(picture(), firstTrack), 10000);
        // The end of the first track brings the second.
        QTRY_VERIFY_WITH_TIMEOUT(player->CurrentEntry() == 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(shows(picture(), secondTrack), 10000);
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('|'))));
        partOf<QPushButton>(form, "BitBtnStop")->click();
    }

    void mountedDiscOfOrdinaryFilesPlaysTheSame()
    {
        QTemporaryDir dir;
        const QByteArray cd = QFile::encodeName(dir.path()) + "/Video CD";
        ::mkdir(cd.constData(), 0700);
        ::mkdir((cd + "/MPEGAV").constData(), 0700);
        for (const char* n : {"1", "2"}) {
            QFile clip(mediaDir() + QStringLiteral("/vcd%1.mpg").arg(QLatin1String(n)));
            QVERIFY(clip.open(QIODevice::ReadOnly));
            writeBytes(cd + "/MPEGAV/AVSEQ0" + n + ".DAT", clip.readAll());
        }
        writeBytes(QFile::encodeName(dir.path()) + "/mounts", "/dev/loop3 " + QByteArray(cd).replace(" ", "\\040") + " iso9660 ro 0 0\n");
        SetMountsFileName(QFile::encodeName(dir.path()) + "/mounts");
        partOf<QPushButton>(form, "BitBtnVideoCD")->click();
        QTRY_COMPARE(player->Movies().MovieCount(), 2);
        // In the order the folder lists them, which a made-up disc does not fix.
        const bool inOrder = player->Movies().GetMovieField(0, mfTitle) == "AVSEQ01";
        QCOMPARE(player->Movies().GetMovieField(inOrder ? 1 : 0, mfTitle), QByteArray("AVSEQ02"));
        QTRY_COMPARE_WITH_TIMEOUT(player->State(), psPlaying, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shows(picture(), inOrder ? firstTrack : secondTrack), 10000);
        partOf<QPushButton>(form, "BitBtnNext")->click();
        QTRY_VERIFY_WITH_TIMEOUT(shows(picture(), inOrder ? secondTrack : firstTrack), 10000);
        partOf<QPushButton>(form, "BitBtnStop")->click();
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('|'))));
    }

    // A Video CD 1.1 and 2.0 and a Super Video CD, each from an image and
    // from a mounted disc whose tracks are ordinary files: every track in
    // the order of the list, one after the other as each ends.
    void discsPlayTrackAfterTrack_data()
    {
        QTest::addColumn<QByteArray>("disc");
        QTest::addColumn<QByteArray>("way");
        // Two-second tracks: each plays to its end in real time.
        for (const char* disc : {"short-vcd11", "short-vcd20", "short-svcd"})
            for (const char* way : {"image", "mounted"})
                QTest::addRow("%s, %s", disc, way) << QByteArray(disc) << QByteArray(way);
    }
    void discsPlayTrackAfterTrack()
    {
        QFETCH(QByteArray, disc);
        QFETCH(QByteArray, way);
        const int tracks = disc == "short-vcd11" ? 2 : 3;
        const bool super = disc == "short-svcd";
        VideoCdImage image;
        image.make(disc);
        if (way == "image") {
            player->Movies().AddMovies({image.cue}, false);
            QCOMPARE(player->Movies().MovieCount(), tracks);
            form->BitBtnPlayClick();
        } else {
            const QByteArray cd = image.folder + "/Mounted CD";
            const QByteArray folder = cd + (super ? "/MPEG2" : "/MPEGAV");
            ::mkdir(cd.constData(), 0700);
            ::mkdir(folder.constData(), 0700);
            for (int n = 1; n <= tracks; ++n) {
                QFile clip(mediaDir() + QStringLiteral("/short-%1%2.mpg").arg(QLatin1String(super ? "svcd" : "vcd")).arg(n));
                QVERIFY(clip.open(QIODevice::ReadOnly));
                writeBytes(folder + "/AVSEQ0" + QByteArray::number(n) + (super ? ".MPG" : ".DAT"), clip.readAll());
            }
            writeBytes(image.folder + "/mounts", "/dev/loop3 " + QByteArray(cd).replace(" ", "\\040") + " iso9660 ro 0 0\n");
            SetMountsFileName(image.folder + "/mounts");
            partOf<QPushButton>(form, "BitBtnVideoCD")->click();
            QTRY_COMPARE(player->Movies().MovieCount(), tracks);
        }
        QTRY_COMPARE_WITH_TIMEOUT(player->State(), psPlaying, 10000);
        for (int i = 0; i < tracks; ++i) {
            // Each track's picture tells it in its first two seconds; its
            // number is in its title.
            QTRY_COMPARE_WITH_TIMEOUT(player->CurrentEntry(), i, 20000);
            const QByteArray title = player->Movies().GetMovieField(i, mfTitle);
            QVERIFY2(title.startsWith("AVSEQ0"), title.constData());
            const int n = title.mid(6).toInt();
            const auto showsTrack = [&] {
                const QImage frame = picture();
                return shows(frame, QList<QRgb>(4, colourAt(n, 0))) || shows(frame, QList<QRgb>(4, colourAt(n, 1000)));
            };
            QTRY_VERIFY_WITH_TIMEOUT(showsTrack(), 10000);
            if (way == "image")
                QCOMPARE(n, i + 1);
        }
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('|'))));
        partOf<QPushButton>(form, "BitBtnStop")->click();
    }

    void damagedImageTellsWhy()
    {
        VideoCdImage image;
        image.make();
        image.writeCue("/dev/zero");
        player->Movies().AddMovies({image.cue}, false);
        QCOMPARE(player->Movies().MovieCount(), 1);
        form->BitBtnPlayClick();
        QTRY_VERIFY_WITH_TIMEOUT(!player->Opening(), 10000);
        QCOMPARE(player->State(), psClosed);
        QCOMPARE(boxes, QStringList({QStringLiteral("The disc image names a data file that is missing or is not an ordinary file.")}));
    }
};

QTEST_MAIN(TestVideoCdPlayer)
#include "test_videocdplayer.moc"
