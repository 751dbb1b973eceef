// Video CD tracks played by the movie devices from a disc image: the right
// picture, corner by corner, and clear errors for images that cannot play.
#include "../mci/mcitest.h"
#include "playback/mci/mcidevice.h"
#include "playback/video/videosurface.h"
#include "disc/trackentrypoints.h"
#include "testsupport.h"
#include "videocdfixture.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
struct Corners {
    QRgb topLeft, topRight, bottomLeft, bottomRight;
};
// Every channel here is 0 or 255, far enough apart for the tolerance of 60. The two tracks also
// differ in each quarter by at least one full channel, so the picture of the wrong track fails at
// the first quarter looked at.
constexpr Corners firstTrack{qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(255, 255, 0)};
constexpr Corners secondTrack{qRgb(255, 0, 255), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0, 255, 255)};

// The middle of each quarter of a frame.
QString cornersOf(const QImage& frame, const Corners& want)
{
    const int w = frame.width();
    const int h = frame.height();
    // In a frame of 352 by 288 these are (88, 72), (264, 72), (88, 216) and (264, 216), well away
    // from the edges where neighbouring colours blur into each other. The order must match that of
    // the expected colours below.
    const QPoint at[] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    const QRgb expected[] = {want.topLeft, want.topRight, want.bottomLeft, want.bottomRight};
    for (int i = 0; i < 4; ++i)
        if (!isColour(frame.pixel(at[i]), expected[i]))
            return QStringLiteral("quarter %1 is #%2").arg(i).arg(frame.pixel(at[i]) & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    // An empty text means that all four quarters match. Callers compare with an empty QString, so
    // a failure prints which quarter was wrong and what colour it had.
    return QString();
}
} // namespace

// Opens tracks by element name through the MCI calls, as a program would, and looks at what
// arrives on a VideoSurface. Every row starts with a freshly made disc image and must end with no
// device left open.
class TestVideoCdPlayback : public QObject {
    Q_OBJECT
    VideoCdImage image;
    // The device that cleanup() still has to close, or 0 for none. A failed check leaves the test
    // function at once, so the id is stored right after the open and before its result is checked.
    MCIDEVICEID m_id = 0;

    // Opens the element, shows its standing picture and checks its corners.
    void showsPicture(const QByteArray& element, const Corners& corners, const QByteArray& type = "MPEGVideo")
    {
        VideoSurface surface;
        surface.resize(352, 288);
        MCIDEVICEID id = 0;
        const MCIERROR err = mciOpen(type, element, &id);
        m_id = id;
        QCOMPARE_MCI(err, 0);
        MCI_DGV_RECT_PARMS where;
        QCOMPARE_MCI(mciSendCommandA(id, MCI_WHERE, MCI_DGV_WHERE_SOURCE, &where), 0);
        // The source rectangle starts at the origin, so its right and bottom are compared directly
        // with the picture's width and height. This is asked before a window is set, so the size
        // must be known from the open alone.
        QCOMPARE(QSize(where.rc.right, where.rc.bottom), QSize(352, 288));
        const std::uint32_t length = mciStatus(id, MCI_STATUS_LENGTH);
        // Each track lasts about three seconds, in milliseconds. The upper limit also rules out
        // that both tracks of the disc were joined into one film of about six seconds.
        QVERIFY2(length >= 2800 && length <= 3300, qPrintable(QString::number(length)));

        // The spy must exist before the window is handed over, or a frame shown during that
        // command would be missed and the wait below would time out.
        QSignalSpy shown(&surface, &VideoSurface::frameShown);
        MCI_DGV_WINDOW_PARMS window;
        window.hWnd = &surface;
        QCOMPARE_MCI(mciSendCommandA(id, MCI_WINDOW, MCI_DGV_WINDOW_HWND, &window), 0);
        QVERIFY(shown.wait(5000));
        QCOMPARE(cornersOf(surface.frame(), corners), QString());

        // Played to its end, it shows the same picture all the way.
        QCOMPARE_MCI(mciPlay(id, 1000, length), 0);
        // The play command does not wait for the end, so the mode is polled until the device stops
        // by itself. Only then must the position equal the length exactly.
        QTRY_COMPARE_WITH_TIMEOUT(mciStatus(id, MCI_STATUS_MODE), MCI_MODE_STOP, 10000);
        QCOMPARE(mciStatus(id, MCI_STATUS_POSITION), length);
        QCOMPARE(cornersOf(surface.frame(), corners), QString());
        QCOMPARE_MCI(mciClose(id), 0);
        // Already closed above; without this cleanup() would close the same id a second time.
        m_id = 0;
    }

private slots:
    void initTestCase() { isolateUserFolders(); }
    // Runs before each data row, not once for the class. Tests cut the image short or write other
    // sheets beside it, and the next row must not see that.
    void init() { image.make(); }
    // Runs after failed rows too. The count comes after the close, so a device that nobody closed
    // is reported at the row that left it open.
    void cleanup()
    {
        if (m_id)
            mciClose(m_id);
        m_id = 0;
        QCOMPARE(openMciDeviceCount(), 0);
    }

    // A cue sheet over raw sectors, and a Nero image of 2336-byte sectors.
    void playsEachTrackToTheRightPicture_data()
    {
        QTest::addColumn<QByteArray>("kind");
        for (const char* kind : {"cue", "nrg"})
            QTest::newRow(kind) << QByteArray(kind);
    }
    // The second track is named in lower case and opened with the other device type, so the lookup
    // inside the image must ignore case and both types must reach the same engine result.
    void playsEachTrackToTheRightPicture()
    {
        QFETCH(QByteArray, kind);
        const QByteArray source = image.source(kind);
        showsPicture(source + "/MPEGAV/AVSEQ01.DAT", firstTrack);
        showsPicture(source + "/mpegav/avseq02.dat", secondTrack, "ActiveMovie");
    }

    // The element is the sheet itself with no path inside it. The picture and the length limits in
    // showsPicture() together prove that exactly the first track was opened.
    void anImageNamedByItselfPlaysItsFirstTrack()
    {
        showsPicture(image.cue, firstTrack);
    }

    void badImagesGiveAnErrorText_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<MCIERROR>("expected");
        // Names starting with "~" are made in the image's folder by the test body.
        QTest::newRow("track not on the disc") << QByteArray("~my disc.cue/MPEGAV/AVSEQ09.DAT") << MCIERR_FILE_NOT_FOUND;
        QTest::newRow("folder of the disc") << QByteArray("~my disc.cue/MPEGAV") << MCIERR_FILE_NOT_FOUND;
        QTest::newRow("sheet naming a device") << QByteArray("~device.cue") << MCIERR_DISC_DATA_FILE;
        QTest::newRow("track of a sheet naming a device") << QByteArray("~device.cue/MPEGAV/AVSEQ01.DAT") << MCIERR_DISC_DATA_FILE;
        QTest::newRow("sheet naming a missing file") << QByteArray("~nodata.cue") << MCIERR_DISC_DATA_FILE;
        QTest::newRow("garbage sheet") << QByteArray("~garbage.cue") << MCIERR_DISC_IMAGE;
        QTest::newRow("data CD") << mediaPath("vcd/data.cue") << MCIERR_NOT_VIDEO_CD;
        // With a track named, the missing path is what is reported; only the bare sheet in the row
        // above gets the error about the kind of disc.
        QTest::newRow("track named on a data CD") << mediaPath("vcd/data.cue/MPEGAV/AVSEQ01.DAT") << MCIERR_FILE_NOT_FOUND;
    }
    void badImagesGiveAnErrorText()
    {
        QFETCH(QByteArray, element);
        QFETCH(MCIERROR, expected);
        // QtTest collects the rows before init() makes the image, so its folder is not known
        // there. "~device.cue" becomes the image's folder followed by "/device.cue"; names without
        // the mark are used as they are.
        if (element.startsWith('~'))
            element = image.folder + '/' + element.mid(1);
        image.writeCue("/dev/zero", image.folder + "/device.cue");
        image.writeCue("\"none.bin\"", image.folder + "/nodata.cue");
        writeBytes(image.folder + "/garbage.cue", QByteArray(3000, '\x97'));
        MCIDEVICEID id = 0;
        const MCIERROR err = mciOpen("MPEGVideo", element, &id);
        // Kept even though an error is expected: should the open succeed after all, cleanup() can
        // still close the device.
        m_id = id;
        QCOMPARE_MCI(err, expected);
        if (expected)
            QVERIFY(mciErrorText(err).startsWith(QLatin1String("MCI error: ")));
    }

    // The engine, sent to each entry point's time, stands within a second
    // of it and shows the picture the entry point begins; a little before
    // that time it still shows the picture before: the times are the
    // engine's own.
    void entryPointsAreWhereTheEngineShowsThem_data()
    {
        QTest::addColumn<QByteArray>("disc");
        QTest::addColumn<int>("track");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("Video CD, track 1") << QByteArray("entries") << 1 << QByteArray("/MPEGAV/AVSEQ01.DAT");
        QTest::newRow("Video CD, track 3") << QByteArray("entries") << 3 << QByteArray("/MPEGAV/AVSEQ03.DAT");
        QTest::newRow("Super Video CD, track 1") << QByteArray("svcd") << 1 << QByteArray("/MPEG2/AVSEQ01.MPG");
        QTest::newRow("Super Video CD, track 3") << QByteArray("svcd") << 3 << QByteArray("/MPEG2/AVSEQ03.MPG");
    }
    void entryPointsAreWhereTheEngineShowsThem()
    {
        QFETCH(QByteArray, disc);
        QFETCH(int, track);
        QFETCH(QByteArray, path);
        // Replaces the default disc made by init() with the one this row asks for.
        image.make(disc);
        const QByteArray element = image.cue + path;
        const QList<std::uint32_t> entries = TrackEntryPoints(element);
        // Besides checking the count, this guards the loop below, which uses one index for both
        // lists. Tracks count from 1 and the list of known times from 0.
        QCOMPARE(entries.size(), knownEntryPoints[track - 1].size());

        VideoSurface surface;
        surface.resize(240, 288);
        QCOMPARE_MCI(mciOpen("MPEGVideo", element, &m_id), 0);
        QSignalSpy shown(&surface, &VideoSurface::frameShown);
        MCI_DGV_WINDOW_PARMS window;
        window.hWnd = &surface;
        QCOMPARE_MCI(mciSendCommandA(m_id, MCI_WINDOW, MCI_DGV_WINDOW_HWND, &window), 0);
        QVERIFY(shown.wait(5000));
        // Before the first frame there is no pixel to read, so a fixed value is returned in its
        // place.
        const auto centre = [&] {
            const QImage frame = surface.frame();
            return frame.isNull() ? qRgb(1, 2, 3) : frame.pixel(frame.width() / 2, frame.height() / 2);
        };
        // Each seek shows a picture of another colour than the one before.
        const auto seekTo = [&](std::uint32_t ms) {
            MCI_SEEK_PARMS seek;
            seek.dwTo = ms;
            // MCI_WAIT holds the call until the seek is done, but the frame may reach the surface
            // later. Positions can therefore be checked at once, colours only by polling.
            return mciSendCommandA(m_id, MCI_SEEK, MCI_TO | MCI_WAIT, &seek);
        };
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const std::uint32_t entry = entries[i];
            const std::uint32_t known = knownEntryPoints[track - 1][i];
            // The engine lands on the key picture after a place that is
            // none: a little more than half a second before is still before.
            QCOMPARE_MCI(seekTo(entry - 600), 0);
            QTRY_VERIFY2_WITH_TIMEOUT(
                isColour(centre(), colourAt(track, known - 1000)),
                qPrintable(QStringLiteral("#%1 at %2").arg(centre() & 0xFFFFFF, 6, 16).arg(entry - 600)), 5000);
            QCOMPARE_MCI(seekTo(entry), 0);
            const std::uint32_t position = mciStatus(m_id, MCI_STATUS_POSITION);
            // Both times are unsigned, so they are widened before subtracting: a position of 4900
            // for an entry of 5000 must give -100, not a huge number.
            QVERIFY2(qAbs(qint64(position) - qint64(entry)) < 1000,
                     qPrintable(QStringLiteral("%1 after a seek to %2").arg(position).arg(entry)));
            QTRY_VERIFY2_WITH_TIMEOUT(isColour(centre(), colourAt(track, known)),
                                      qPrintable(QStringLiteral("#%1 at %2").arg(centre() & 0xFFFFFF, 6, 16).arg(entry)),
                                      5000);
        }
        QCOMPARE_MCI(mciClose(m_id), 0);
        m_id = 0;
    }

    void truncatedImagePlaysWhatItHas()
    {
        // The second track is cut short a second into its picture.
        QVERIFY(::truncate(image.bin.constData(), 1000 * 2352) == 0);
        MCIDEVICEID id = 0;
        const MCIERROR err = mciOpen("MPEGVideo", image.cue + "/MPEGAV/AVSEQ02.DAT", &id);
        m_id = id;
        QCOMPARE_MCI(err, 0);
        const std::uint32_t length = mciStatus(id, MCI_STATUS_LENGTH);
        // Whole, this track lasts at least 2800 ms, so a length below 2500 shows that it was
        // measured from the data present and not taken from the sheet.
        QVERIFY2(length < 2500, qPrintable(QString::number(length)));
        QCOMPARE_MCI(mciPlay(id, 0, length), 0);
        // The play must come to its end and not hang at the cut. The device stays open here and is
        // closed by cleanup().
        QTRY_COMPARE_WITH_TIMEOUT(mciStatus(id, MCI_STATUS_MODE), MCI_MODE_STOP, 10000);
    }
};

QTEST_MAIN(TestVideoCdPlayback)
#include "test_videocdplayback.moc"
