// The libmpv movie devices on the generated clips.
#include "mcitest.h"
#include "playback/mci/mcidevice.h"
#include "playback/mci/mcinotify.h"
#include "playback/mpv/mpvconfigdialog.h"
#include "playback/mpv/mpvsettings.h"
#include "playback/video/videosurface.h"
#include "quadrantpicture.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Encodes the path as file-system bytes, because the MCI commands take byte strings. It does not
// look whether the file exists, so the bad-file rows use it for a missing name too. The result is
// a temporary: a test that puts its pointer into a parameter block first keeps the array in a
// variable.
QByteArray media(const char* name)
{
    return QFile::encodeName(mediaDir() + QLatin1Char('/') + QLatin1String(name));
}

// Polls the device until its mode is `mode` (bounded, with the event loop running).
bool waitForMode(MCIDEVICEID id, std::uint32_t mode, int ms = 8000)
{
    // The mode is read before the first sleep, so a device already in that mode returns without
    // delay. Waiting for MCI_MODE_STOP straight after a play therefore relies on the play command
    // having switched the mode to play before it returned.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (mciStatus(id, MCI_STATUS_MODE) == mode)
            return true;
        QTest::qWait(20);
    }
    // Running out of time is reported as false, so the caller's QVERIFY fails in the test itself.
    return false;
}

// Counts its paints, to see whether it was painted while something waited.
// Keeps the notifications it is sent.
class NotifyReceiver : public QObject {
public:
    // One notification as it arrived: the device it came from, whether it reports success or
    // failure, and the error that goes with a failure.
    struct Told {
        MCIDEVICEID device;
        std::uint32_t status;
        MCIERROR error;
    };
    // In order of arrival. The tests compare its size, so that a second notification for one
    // command is noticed as well as a lacking one.
    QList<Told> told;

protected:
    bool event(QEvent* e) override
    {
        // The type has to be compared before the cast below, since static_cast does not check what
        // the event really is. Other events go on to QObject.
        if (e->type() != MciNotifyEvent::type())
            return QObject::event(e);
        const auto* n = static_cast<const MciNotifyEvent*>(e);
        told.append({n->deviceId, n->notifyStatus, n->result});
        return true;
    }
};

// The notified open test sets the count back to 0 once the window is up, so what it counts
// afterwards was painted while the open was under way.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};
} // namespace

// A test puts the device it opens into m_id, mostly through open(), and leaves closing to
// cleanup(). Qt Test calls cleanup() after each test function and each data row, also when a
// failed check returned from the test early, so one failure does not leave a device open for the
// next test.
class TestMpvDevice : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
    // Filled once by initTestCase() and shared by the tests that follow; the folder goes away with
    // the test object.
    QTemporaryDir m_files;
    // The device cleanup() has to close, 0 for none. A test that closes this device itself must
    // set it back to 0, or cleanup() would close it a second time and fail.
    MCIDEVICEID m_id = 0;

    // 20 GB of zeros named as a movie, taking no room on the disk.
    QByteArray zeros() const { return QFile::encodeName(m_files.filePath(QStringLiteral("zeros.mpg"))); }
    // Builds the name only; initTestCase() makes the files under the same names.
    QByteArray madeFile(const char* name) const { return QFile::encodeName(m_files.filePath(QLatin1String(name))); }

    // Opens a clip for the test; cleanup() closes it.
    MCIDEVICEID open(const char* clip, const QByteArray& type = "MPEGVideo")
    {
        // A failed open is printed and gives 0, because the QVERIFY family contains a bare return
        // and cannot stand in a function that returns a value. Callers that need the movie notice
        // the failure at their first command or by testing the id.
        MCIDEVICEID id = 0;
        const MCIERROR err = mciOpen(type, media(clip), &id);
        if (err)
            qWarning("open %s: %s", clip, qPrintable(mciErrorText(err)));
        m_id = id;
        return id;
    }

private slots:
    // Qt Test runs this once before the tests and skips them all if a check here fails, so no test
    // has to look for its files again.
    void initTestCase()
    {
        // On Linux Qt looks for the settings below this folder. It must be set before any settings
        // are loaded, so that the tests neither read nor change those of the user running them.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        QVERIFY(QFile::exists(mediaDir() + QStringLiteral("/red.mpg")));
        QFile sparse(QFile::decodeName(zeros()));
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        // Growing a file with ftruncate adds a hole that reads as zeros. The qint64 comes first so
        // that the whole product is 64 bits wide: 20 * 1024 * 1024 * 1024 is 21474836480, far
        // beyond a 32-bit int.
        QVERIFY(::ftruncate(sparse.handle(), qint64(20) * 1024 * 1024 * 1024) == 0);

        // Movies whose length the engine cannot tell: the 5 s picture stream
        // without its container; a program stream followed by 20 MB of zeros;
        // a longer one followed by a 20 GB tail of zeros that takes no room.
        QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                                   {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                    QStringLiteral("-i"), QFile::decodeName(media("pattern.mpg")), QStringLiteral("-an"),
                                    QStringLiteral("-c:v"), QStringLiteral("copy"), QStringLiteral("-f"),
                                    QStringLiteral("mpeg1video"), QFile::decodeName(madeFile("pattern.m1v"))}),
                 0);
        QFile pattern(QFile::decodeName(media("pattern.mpg")));
        QVERIFY(pattern.open(QIODevice::ReadOnly));
        QFile zeroTail(QFile::decodeName(madeFile("zero tail.mpg")));
        QVERIFY(zeroTail.open(QIODevice::WriteOnly));
        QVERIFY(zeroTail.write(pattern.readAll()) > 0);
        QVERIFY(zeroTail.write(QByteArray(20 * 1000 * 1000, '\0')) > 0);
        // Writes the buffered bytes out, because the tests open the file by its name while this
        // object may still exist.
        zeroTail.close();
        QVERIFY(QFile::copy(QFile::decodeName(media("long.mpg")), QFile::decodeName(madeFile("sparse tail.mpg"))));
        QFile sparseTail(QFile::decodeName(madeFile("sparse tail.mpg")));
        // ReadWrite keeps the copied movie; WriteOnly alone would empty the file on opening.
        QVERIFY(sparseTail.open(QIODevice::ReadWrite));
        // The present size is added, so the hole follows the movie's bytes instead of replacing
        // the length.
        QVERIFY(::ftruncate(sparseTail.handle(), sparseTail.size() + qint64(20) * 1024 * 1024 * 1024) == 0);
    }

    void cleanup()
    {
        // Tests that open through m_id rely on this even when they pass, so a device that cannot
        // be closed fails its test here.
        if (m_id)
            QCOMPARE_MCI(mciClose(m_id), 0);
        m_id = 0;
        // The hooks are lambdas, some holding references to locals of the test that has just
        // returned, so none may stay behind to be called by a later dialog.
        MpvConfigDialog::execHook = nullptr;
        // Also finds devices a test opened without putting them into m_id.
        QCOMPARE(openMciDeviceCount(), 0);
    }

    void opensAndDescribesMovie_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("clip");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("MPEGVideo red") << QByteArray("MPEGVideo") << QByteArray("red.mpg") << 352 << 288;
        QTest::newRow("MPEGVideo green") << QByteArray("MPEGVideo") << QByteArray("green.mpg") << 352 << 240;
        QTest::newRow("ActiveMovie blue") << QByteArray("ActiveMovie") << QByteArray("blue.mpg") << 352 << 288;
        QTest::newRow("type in other case") << QByteArray("mpegVIDEO") << QByteArray("green.mpg") << 352 << 240;
        // The size a picture is shown at: its pixels' shape applied.
        QTest::newRow("Video CD track flagged 4:3") << QByteArray("MPEGVideo") << QByteArray("vcd-4x3.mpg") << 384 << 288;
        // The height stays and the width follows the flagged shape: 576 * 16 / 9 = 1024 here, and
        // 288 * 4 / 3 = 384 in the row above.
        QTest::newRow("MPEG-2 flagged 16:9") << QByteArray("ActiveMovie") << QByteArray("wide.mpg") << 1024 << 576;
    }
    void opensAndDescribesMovie()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, clip);
        QFETCH(int, width);
        QFETCH(int, height);
        const MCIDEVICEID id = open(clip.constData(), type);
        QVERIFY(id != 0);

        MCI_DGV_RECT_PARMS where;
        // Asks for the movie's own rectangle, which needs no window. Its left and top are 0, so
        // right and bottom read as the width and the height.
        QCOMPARE_MCI(mciSendCommandA(id, MCI_WHERE, MCI_DGV_WHERE_SOURCE, &where), 0);
        QCOMPARE(where.rc.left, 0);
        QCOMPARE(where.rc.top, 0);
        QCOMPARE(where.rc.right, width);
        QCOMPARE(where.rc.bottom, height);

        MCI_SET_PARMS set;
        set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
        QCOMPARE_MCI(mciSendCommandA(id, MCI_SET, MCI_SET_TIME_FORMAT, &set), 0);
        const std::uint32_t length = mciStatus(id, MCI_STATUS_LENGTH);
        // The clips last three seconds, and a length within 100 ms of that on either side is
        // accepted.
        QVERIFY2(length >= 2900 && length <= 3100, qPrintable(QString::number(length)));
        // An opened movie stands at its start, whenever the engine has shown
        // its first picture (which may carry a time a little after it).
        QVERIFY(holdsFor(200, [&] { return mciStatus(id, MCI_STATUS_POSITION) == 0u; }));
        QCOMPARE(mciStatus(id, MCI_STATUS_MODE), MCI_MODE_STOP);

        char buffer[256] = {};
        MCI_INFO_PARMS info;
        info.lpstrReturn = buffer;
        // The size handed over is that of the whole buffer, which was zeroed first, so the text
        // read back below ends at a zero byte.
        info.dwRetSize = sizeof buffer;
        QCOMPARE_MCI(mciSendCommandA(id, MCI_INFO, MCI_INFO_FILE, &info), 0);
        // The name comes back byte for byte as it was given to the open, folder included.
        QCOMPARE(QByteArray(buffer), media(clip.constData()));
    }

    void timeFormatsOtherThanMillisecondsAreRefused()
    {
        const MCIDEVICEID id = open("red.mpg");
        MCI_SET_PARMS set;
        set.dwTimeFormat = MCI_FORMAT_FRAMES;
        QCOMPARE_MCI(mciSendCommandA(id, MCI_SET, MCI_SET_TIME_FORMAT, &set), MCIERR_BAD_TIME_FORMAT);
    }

    void relativeNameOpensTheFileInTheCurrentFolder()
    {
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(mediaDir()));
        MCIDEVICEID id = 0;
        const MCIERROR err = mciOpen("MPEGVideo", "green.mpg", &id);
        // The current folder belongs to the whole process. It is put back before the first check
        // on the result, because a failing check returns at once and would leave the later tests
        // in the wrong folder.
        QDir::setCurrent(before);
        m_id = id;
        QCOMPARE_MCI(err, 0);
        MCI_DGV_RECT_PARMS where;
        QCOMPARE_MCI(mciSendCommandA(id, MCI_WHERE, MCI_DGV_WHERE_SOURCE, &where), 0);
        // The height tells which clip was opened: green.mpg has 240 lines where red.mpg has 288.
        QCOMPARE(where.rc.bottom, 240);
    }

    void playsRangeAndHoldsAtItsEnd()
    {
        const MCIDEVICEID id = open("long.mpg");
        QCOMPARE_MCI(mciPlay(id, 1000, 1800), 0);
        // The mode must read as play as soon as the command returns, without the event loop
        // running in between; waitForMode() for the stop depends on it.
        QCOMPARE(mciStatus(id, MCI_STATUS_MODE), MCI_MODE_PLAY);
        const std::uint32_t started = mciStatus(id, MCI_STATUS_POSITION);
        QVERIFY2(started >= 1000 && started < 1800, qPrintable(QString::number(started)));
        QVERIFY(waitForMode(id, MCI_MODE_STOP));
        // Exactly the stop asked for, not the time of the last picture shown before it.
        QCOMPARE(mciStatus(id, MCI_STATUS_POSITION), 1800u);
        // Looked at for a while, since a movie that ran on past its stop would show it only after
        // the first reading.
        QVERIFY(holdsFor(300, [&] {
            return mciStatus(id, MCI_STATUS_POSITION) == 1800u && mciStatus(id, MCI_STATUS_MODE) == MCI_MODE_STOP;
        }));

        // A new range after the held end plays again.
        QCOMPARE_MCI(mciPlay(id, 200, 600), 0);
        QVERIFY(waitForMode(id, MCI_MODE_STOP));
        QCOMPARE(mciStatus(id, MCI_STATUS_POSITION), 600u);
    }

    // The generated clips are program streams as a Video CD's tracks are:
    // most pictures carry no time, and a group of pictures lasts half a second.
    void playsARangeForItsWholeLength_data()
    {
        QTest::addColumn<QByteArray>("movie");
        QTest::addColumn<std::uint32_t>("from");
        QTest::addColumn<std::uint32_t>("to");
        // With groups of 500 ms, 500 to 900 lies inside the group from 500 to 1000, 1200 to 1500
        // stops just where a group ends, and 2000 to 2900 crosses the border at 2500.
        QTest::newRow("inside one group") << QByteArray("red.mpg") << 500u << 900u;
        QTest::newRow("near a group's end") << QByteArray("red.mpg") << 1200u << 1500u;
        QTest::newRow("over two groups") << QByteArray("red.mpg") << 2000u << 2900u;
    }

    void playsARangeForItsWholeLength()
    {
        QFETCH(QByteArray, movie);
        QFETCH(std::uint32_t, from);
        QFETCH(std::uint32_t, to);
        const MCIDEVICEID id = open(movie.constData());
        // Started before the play command, so the time the command itself takes counts as well and
        // can only make the measured time longer.
        QElapsedTimer playing;
        playing.start();
        QCOMPARE_MCI(mciPlay(id, from, to), 0);
        QVERIFY(waitForMode(id, MCI_MODE_STOP));
        // A busy machine only makes it take longer; one that starts late or
        // skips to the end takes less.
        const qint64 took = playing.elapsed();
        // Three quarters of the range is the least accepted: 300 ms for 500 to 900, 225 ms for
        // 1200 to 1500 and 675 ms for 2000 to 2900. There is no upper limit but the one of
        // waitForMode().
        QVERIFY2(took >= qint64(to - from) * 3 / 4, qPrintable(QStringLiteral("%1 ms for %2 ms").arg(took).arg(to - from)));
        QCOMPARE(mciStatus(id, MCI_STATUS_POSITION), to);
    }

    void playsWholeMovieToItsEnd()
    {
        const MCIDEVICEID id = open("red.mpg");
        const std::uint32_t length = mciStatus(id, MCI_STATUS_LENGTH);
        // Starts near the end to keep the test short. The stop is the length the device reported,
        // and the position must then read as that same number.
        QCOMPARE_MCI(mciPlay(id, 2500, length), 0);
        QVERIFY(waitForMode(id, MCI_MODE_STOP));
        QCOMPARE(mciStatus(id, MCI_STATUS_POSITION), length);
    }

    void pausesAndResumesAtTheSamePlace()
    {
        const MCIDEVICEID id = open("long.mpg");
        QCOMPARE_MCI(mciPlay(id, 0, 20000), 0);
        // Paused once it has played a little.
        QTRY_VERIFY_WITH_TIMEOUT(mciStatus(id, MCI_STATUS_POSITION) > 0, 5000);
        QCOMPARE_MCI(mciSendCommandA(id, MCI_PAUSE, 0, nullptr), 0);
        QCOMPARE(mciStatus(id, MCI_STATUS_MODE), MCI_MODE_PAUSE);
        const std::uint32_t paused = mciStatus(id, MCI_STATUS_POSITION);
        // The upper limit catches a position that jumped ahead instead of counting up from 0.
        QVERIFY2(paused > 0 && paused < 3000, qPrintable(QString::number(paused)));
        QVERIFY(holdsFor(300, [&] { return mciStatus(id, MCI_STATUS_POSITION) == paused; }));

        QCOMPARE_MCI(mciSendCommandA(id, MCI_RESUME, 0, nullptr), 0);
        QCOMPARE(mciStatus(id, MCI_STATUS_MODE), MCI_MODE_PLAY);
        // More than 100 ms of progress shows that the movie really moves again. The check after it
        // rules out a leap far ahead.
        QTRY_VERIFY_WITH_TIMEOUT(mciStatus(id, MCI_STATUS_POSITION) > paused + 100, 5000);
        QVERIFY(mciStatus(id, MCI_STATUS_POSITION) < paused + 3000);
    }

    void seeksAndStandsThere()
    {
        const MCIDEVICEID id = open("long.mpg");
        MCI_SEEK_PARMS seek;
        seek.dwTo = 12000;
        QCOMPARE_MCI(mciSendCommandA(id, MCI_SEEK, MCI_TO | MCI_WAIT, &seek), 0);
        QCOMPARE(mciStatus(id, MCI_STATUS_MODE), MCI_MODE_STOP);
        std::uint32_t pos = mciStatus(id, MCI_STATUS_POSITION);
        // A seek may land a little after the place asked for, up to 40 ms, but not before it.
        QVERIFY2(pos >= 12000 && pos <= 12040, qPrintable(QString::number(pos)));
        QVERIFY(holdsFor(200, [&] { return mciStatus(id, MCI_STATUS_POSITION) == pos; }));

        // Playing without a start goes on from the place sought.
        MCI_PLAY_PARMS play;
        // Only MCI_TO is passed, so dwFrom is not looked at and the play starts where the device
        // stands.
        play.dwTo = 12600;
        QCOMPARE_MCI(mciSendCommandA(id, MCI_PLAY, MCI_TO, &play), 0);
        QVERIFY(waitForMode(id, MCI_MODE_STOP));
        QCOMPARE(mciStatus(id, MCI_STATUS_POSITION), 12600u);

        const std::uint32_t length = mciStatus(id, MCI_STATUS_LENGTH);
        QCOMPARE_MCI(mciSendCommandA(id, MCI_SEEK, MCI_SEEK_TO_END, nullptr), 0);
        pos = mciStatus(id, MCI_STATUS_POSITION);
        // Standing up to 100 ms before the end is accepted. The margin is added to the position
        // instead of taken from the length, as these are unsigned numbers.
        QVERIFY2(pos + 100 >= length, qPrintable(QString::number(pos)));
        // One millisecond beyond the length is already out of range. The command after it names no
        // destination in its flags, so the value in dwTo does not count.
        seek.dwTo = length + 1;
        QCOMPARE_MCI(mciSendCommandA(id, MCI_SEEK, MCI_TO, &seek), MCIERR_OUTOFRANGE);
        QCOMPARE_MCI(mciSendCommandA(id, MCI_SEEK, 0, &seek), MCIERR_MISSING_PARAMETER);
    }

    void burstOfSeeksEndsAtTheLast()
    {
        // Seeks return once the engine has them; the device stands at the
        // last place asked for, and playing goes on from there.
        const MCIDEVICEID id = open("long.mpg");
        MCI_SEEK_PARMS seek;
        for (std::uint32_t to = 1000; to <= 10000; to += 1000) {
            seek.dwTo = to;
            QCOMPARE_MCI(mciSendCommandA(id, MCI_SEEK, MCI_TO, &seek), 0);
            // No MCI_WAIT is given, yet the position must read as the new place at once, even if
            // the engine is still busy with an earlier seek.
            QCOMPARE(mciStatus(id, MCI_STATUS_POSITION), to);
        }
        QCOMPARE(mciStatus(id, MCI_STATUS_MODE), MCI_MODE_STOP);
        QVERIFY(holdsFor(300, [&] { return mciStatus(id, MCI_STATUS_POSITION) == 10000u; }));

        MCI_PLAY_PARMS play;
        play.dwTo = 10800;
        QCOMPARE_MCI(mciSendCommandA(id, MCI_PLAY, MCI_TO, &play), 0);
        QList<std::uint32_t> seen;
        QDeadlineTimer deadline(8000);
        // The loop also ends when the time runs out. The position compared after it then tells a
        // play that reached its stop from one that hung.
        while (mciStatus(id, MCI_STATUS_MODE) == MCI_MODE_PLAY && !deadline.hasExpired()) {
            seen << mciStatus(id, MCI_STATUS_POSITION);
            QTest::qWait(20);
        }
        QCOMPARE(mciStatus(id, MCI_STATUS_POSITION), 10800u);
        // A place below 10000 would come from one of the earlier seeks, and one above 10800 would
        // have run past the stop.
        for (std::uint32_t pos : seen)
            QVERIFY2(pos >= 10000 && pos <= 10800, qPrintable(QString::number(pos)));
    }

    void refusesRangesOutsideTheMovie()
    {
        const MCIDEVICEID id = open("red.mpg");
        const std::uint32_t length = mciStatus(id, MCI_STATUS_LENGTH);
        // A start after the end is refused, and so is a stop before the start in the next line,
        // whereas a stop after the end is allowed.
        QCOMPARE_MCI(mciPlay(id, length + 1, length + 2), MCIERR_OUTOFRANGE);
        QCOMPARE_MCI(mciPlay(id, 2000, 1000), MCIERR_OUTOFRANGE);
        // A stop beyond the end plays to the end.
        QCOMPARE_MCI(mciPlay(id, 2700, length + 5000), 0);
        QVERIFY(waitForMode(id, MCI_MODE_STOP));
        QCOMPARE(mciStatus(id, MCI_STATUS_POSITION), length);
    }

    void stopHoldsThePosition()
    {
        const MCIDEVICEID id = open("long.mpg");
        QCOMPARE_MCI(mciPlay(id, 5000, 20000), 0);
        // Stopped once it has played a little.
        QTRY_VERIFY_WITH_TIMEOUT(mciStatus(id, MCI_STATUS_POSITION) > 5000, 5000);
        QCOMPARE_MCI(mciSendCommandA(id, MCI_STOP, 0, nullptr), 0);
        QCOMPARE(mciStatus(id, MCI_STATUS_MODE), MCI_MODE_STOP);
        const std::uint32_t pos = mciStatus(id, MCI_STATUS_POSITION);
        // The position must be that of the moment of the stop: neither back at the start of the
        // range nor at its end.
        QVERIFY2(pos > 5000 && pos < 8000, qPrintable(QString::number(pos)));
        QVERIFY(holdsFor(300, [&] { return mciStatus(id, MCI_STATUS_POSITION) == pos; }));
        // Resume continues only what was paused, not what was stopped.
        QCOMPARE_MCI(mciSendCommandA(id, MCI_RESUME, 0, nullptr), 0);
        QCOMPARE(mciStatus(id, MCI_STATUS_MODE), MCI_MODE_STOP);
    }

    void badFilesGiveAnErrorText_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<MCIERROR>("expected");
        // Three errors are told apart: MCIERR_INVALID_FILE for a file that holds no movie,
        // MCIERR_NOT_A_FILE for something that exists but is no ordinary file, and
        // MCIERR_FILE_NOT_FOUND for a name with nothing behind it.
        QTest::newRow("garbage") << media("garbage.mpg") << MCIERR_INVALID_FILE;
        QTest::newRow("empty") << media("empty.mpg") << MCIERR_INVALID_FILE;
        QTest::newRow("text") << media("text.mpg") << MCIERR_INVALID_FILE;
        QTest::newRow("picture") << media("cover.bmp") << MCIERR_INVALID_FILE;
        QTest::newRow("folder") << media("folder.mpg") << MCIERR_NOT_A_FILE;
        QTest::newRow("missing") << media("missing.mpg") << MCIERR_FILE_NOT_FOUND;
        QTest::newRow("empty name") << QByteArray("") << MCIERR_FILE_NOT_FOUND;
        // Names the engine would read as a protocol or as standard input stay file names.
        QTest::newRow("protocol") << QByteArray("av://lavfi:testsrc") << MCIERR_FILE_NOT_FOUND;
        // The clip named after the prefix does exist, so an open that understood the prefix would
        // succeed and fail this row.
        QTest::newRow("file url") << (QByteArray("file://") + media("red.mpg")) << MCIERR_FILE_NOT_FOUND;
        QTest::newRow("stdin") << QByteArray("-") << MCIERR_FILE_NOT_FOUND;
        // Reading this device does not come to an end, so it has to be refused by its kind and not
        // by its contents.
        QTest::newRow("device") << QByteArray("/dev/zero") << MCIERR_NOT_A_FILE;
        // The engine alone would search it for seconds per device.
        QTest::newRow("20 GB of zeros") << zeros() << MCIERR_INVALID_FILE;
    }
    void badFilesGiveAnErrorText()
    {
        QFETCH(QByteArray, path);
        QFETCH(MCIERROR, expected);
        MCIDEVICEID id = 0;
        const MCIERROR err = mciOpen("MPEGVideo", path, &id);
        // Kept before the checks, so that a file which opens against expectation is still closed
        // by cleanup().
        m_id = id;
        QCOMPARE_MCI(err, expected);
        QCOMPARE(id, 0u);
        QVERIFY(mciErrorText(err).startsWith(QLatin1String("MCI error: ")));
    }

    void pipeDoesNotBlockTheOpen()
    {
        QTemporaryDir dir;
        const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("pipe.mpg")));
        // Opening a pipe for reading normally waits until someone opens it for writing. Nobody
        // does here, so a device that simply opened it would hang the test.
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        MCIDEVICEID id = 0;
        QCOMPARE_MCI(mciOpen("MPEGVideo", fifo, &id), MCIERR_NOT_A_FILE);
    }

    // A notified open returns before the movie is loaded; the window's event
    // loop runs on (it repaints) and hears of the end, good or bad, once.
    void notifiedOpenLetsTheWindowRun_data()
    {
        QTest::addColumn<QByteArray>("clip");
        QTest::addColumn<MCIERROR>("expected");
        // The 0 is written as an MCIERROR because a data value must have exactly the type of its
        // column.
        QTest::newRow("a movie") << QByteArray("long.mpg") << MCIERROR(0);
        QTest::newRow("garbage") << QByteArray("garbage.mpg") << MCIERR_INVALID_FILE;
    }
    void notifiedOpenLetsTheWindowRun()
    {
        QFETCH(QByteArray, clip);
        QFETCH(MCIERROR, expected);
        PaintCounter window;
        window.resize(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Handles the paints that come with showing the window, before the count is set back to 0.
        QCoreApplication::processEvents();
        window.paints = 0;
        NotifyReceiver receiver;
        // Held in a variable so that the pointer put into the parameters below stays valid while
        // the command runs.
        const QByteArray path = media(clip.constData());
        MCI_OPEN_PARMS open;
        open.dwCallback = mciCallback(&receiver);
        open.lpstrDeviceType = "MPEGVideo";
        open.lpstrElementName = path.constData();
        QCOMPARE_MCI(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_NOTIFY, &open), 0);
        // The id is given out even for the garbage clip, whose error comes later by notification.
        // That device still has to be closed, which cleanup() does.
        QVERIFY(open.wDeviceID != 0);
        m_id = open.wDeviceID;
        // Nothing may have been told before the event loop has had a chance to run.
        QVERIFY(receiver.told.isEmpty());
        // This asks for a repaint that happens only once events are handled. The wait below runs
        // the loop, so the paint count shows whether the window stayed alive during the open.
        window.update();
        QTRY_COMPARE_WITH_TIMEOUT(receiver.told.size(), 1, 10000);
        QVERIFY(window.paints > 0);
        QCOMPARE(receiver.told[0].device, m_id);
        QCOMPARE(receiver.told[0].status, expected ? MCI_NOTIFY_FAILURE : MCI_NOTIFY_SUCCESSFUL);
        QCOMPARE_MCI(receiver.told[0].error, expected);
        if (!expected)
            QCOMPARE(mciStatus(m_id, MCI_STATUS_MODE), MCI_MODE_STOP);
        QVERIFY(holdsFor(100, [&] { return receiver.told.size() == 1; }));
    }

    // A device closed while it opens says nothing, then or later.
    void closedWhileOpeningTellsNothing()
    {
        NotifyReceiver receiver;
        const QByteArray path = media("long.mpg");
        MCI_OPEN_PARMS open;
        open.dwCallback = mciCallback(&receiver);
        open.lpstrDeviceType = "MPEGVideo";
        open.lpstrElementName = path.constData();
        QCOMPARE_MCI(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_NOTIFY, &open), 0);
        // The id is not put into m_id, as the device is already closed here. The receiver then has
        // to stay without news for a whole second.
        QCOMPARE_MCI(mciClose(open.wDeviceID), 0);
        QVERIFY(holdsFor(1000, [&] { return receiver.told.isEmpty(); }));
    }

    void truncatedMoviePlaysWhatItHas()
    {
        // The head of a movie is still a movie: it opens, with a shorter
        // length, and plays to its end without hanging.
        const MCIDEVICEID id = open("truncated.mpg");
        QVERIFY(id != 0);
        const std::uint32_t length = mciStatus(id, MCI_STATUS_LENGTH);
        // 2900 is the least length accepted for the whole clips, so the cut one has to report
        // less.
        QVERIFY2(length > 0 && length < 2900, qPrintable(QString::number(length)));
        QCOMPARE_MCI(mciPlay(id, 0, length), 0);
        QVERIFY(waitForMode(id, MCI_MODE_STOP));
        QCOMPARE(mciStatus(id, MCI_STATUS_POSITION), length);
    }

    // Its length reads as 0; played from a place without a stop it plays to
    // the end of the file, where it stops and holds that place.
    void unknownLengthPlaysToTheEndOfTheFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("endsAt");   // ms, -1: not waited for
        QTest::newRow("picture stream without its container") << madeFile("pattern.m1v") << 5000;
        QTest::newRow("program stream and 20 MB of zeros") << madeFile("zero tail.mpg") << 5000;
        // Reading through the tail takes the engine minutes.
        QTest::newRow("program stream and a 20 GB sparse tail") << madeFile("sparse tail.mpg") << -1;
    }
    void unknownLengthPlaysToTheEndOfTheFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, endsAt);
        MCIDEVICEID id = 0;
        QCOMPARE_MCI(mciOpen("MPEGVideo", file, &id), 0);
        m_id = id;
        // The open succeeds although the length is unknown, so 0 here means "not known" and cannot
        // serve as a stop.
        QCOMPARE(mciStatus(id, MCI_STATUS_LENGTH), 0u);
        MCI_PLAY_PARMS play;
        play.dwFrom = 0;
        QCOMPARE_MCI(mciSendCommandA(id, MCI_PLAY, MCI_FROM, &play), 0);
        QCOMPARE(mciStatus(id, MCI_STATUS_MODE), MCI_MODE_PLAY);
        QTRY_VERIFY_WITH_TIMEOUT(mciStatus(id, MCI_STATUS_POSITION) > 2000, 8000);
        // For this row it is enough that the movie plays. The test leaves it playing, so cleanup()
        // also closes a device in the middle of a long file.
        if (endsAt < 0)
            return;
        // Longer than the usual limit: the movie takes five seconds to play, and what follows it
        // must be read before the end is known.
        QVERIFY(waitForMode(id, MCI_MODE_STOP, 15000));
        const std::uint32_t end = mciStatus(id, MCI_STATUS_POSITION);
        // The position becomes an int first, because an end slightly before the expected place
        // would wrap round in unsigned numbers: 4900 - 5000 has to give -100.
        QVERIFY2(qAbs(int(end) - endsAt) <= 300, qPrintable(QString::number(end)));
        QVERIFY(holdsFor(300, [&] { return mciStatus(id, MCI_STATUS_POSITION) == end; }));
        // Having reached the end once does not make the length known.
        QCOMPARE(mciStatus(id, MCI_STATUS_LENGTH), 0u);
        // A place inside it plays again, up to a stop.
        play.dwFrom = 1000;
        play.dwTo = 1600;
        QCOMPARE_MCI(mciSendCommandA(id, MCI_PLAY, MCI_FROM | MCI_TO, &play), 0);
        QVERIFY(waitForMode(id, MCI_MODE_STOP));
        QVERIFY2(qAbs(int(mciStatus(id, MCI_STATUS_POSITION)) - 1600) <= 40,
                 qPrintable(QString::number(mciStatus(id, MCI_STATUS_POSITION))));
    }

    void deviceTypeAloneAnswersCapabilitiesOnly()
    {
        MCIDEVICEID id = 0;
        // An empty element opens the device type without a movie. Questions about the type are
        // answered, while whatever needs a movie fails with MCIERR_NO_ELEMENT.
        QCOMPARE_MCI(mciOpen("ActiveMovie", QByteArray(), &id), 0);
        m_id = id;
        for (std::uint32_t item : {MCI_GETDEVCAPS_HAS_VIDEO, MCI_GETDEVCAPS_USES_FILES}) {
            MCI_GETDEVCAPS_PARMS caps;
            caps.dwItem = item;
            QCOMPARE_MCI(mciSendCommandA(id, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, &caps), 0);
            QCOMPARE(caps.dwReturn, 1u);
        }
        QCOMPARE_MCI(mciPlay(id, 0, 100), MCIERR_NO_ELEMENT);
        QCOMPARE(mciStatus(id, MCI_STATUS_MODE), MCI_MODE_NOT_READY);
        MCIERROR err = 0;
        // The returned value means nothing without a movie, so only the error handed back through
        // the last argument is looked at.
        mciStatus(id, MCI_STATUS_LENGTH, &err);
        QCOMPARE_MCI(err, MCIERR_NO_ELEMENT);
    }

    void productTextsDifferByType()
    {
        QByteArrayList products;
        for (const char* type : {"MPEGVideo", "ActiveMovie"}) {
            MCIDEVICEID id = 0;
            QCOMPARE_MCI(mciOpen(type, QByteArray(), &id), 0);
            char buffer[256] = {};
            MCI_INFO_PARMS info;
            info.lpstrReturn = buffer;
            info.dwRetSize = sizeof buffer;
            const MCIERROR err = mciSendCommandA(id, MCI_INFO, MCI_INFO_PRODUCT, &info);
            // Closed before the query's result is checked, because this device is not in m_id and
            // a failing check would leave it open.
            QCOMPARE_MCI(mciClose(id), 0);
            QCOMPARE_MCI(err, 0);
            products.append(buffer);
        }
        QVERIFY(!products[0].isEmpty());
        QVERIFY(products[0] != products[1]);
    }

    void drawsTheMovieStretchedIntoTheSurface_data()
    {
        QTest::addColumn<QRect>("destination");
        QTest::addColumn<QRect>("resized");
        QTest::newRow("natural size, then stretched wide") << QRect(0, 0, 352, 288) << QRect(0, 0, 400, 100);
        QTest::newRow("smaller, then larger") << QRect(0, 0, 176, 144) << QRect(0, 0, 410, 230);
        QTest::newRow("offset, then elsewhere") << QRect(20, 10, 300, 200) << QRect(5, 40, 120, 90);
    }
    void drawsTheMovieStretchedIntoTheSurface()
    {
        QFETCH(QRect, destination);
        QFETCH(QRect, resized);
        VideoSurface surface;
        // Larger than each rectangle in the data, so the bottom right corner stays outside the
        // picture and can be checked for black.
        surface.resize(420, 300);
        const MCIDEVICEID id = open("quadrants.mpg");
        // Set up before the surface is given to the device, so that the first picture cannot slip
        // by uncounted.
        QSignalSpy shown(&surface, &VideoSurface::frameShown);

        auto put = [&](const QRect& r) {
            MCI_DGV_PUT_PARMS p;
            // The last two values are the width and the height, not the right and bottom edges:
            // QRect(20, 10, 300, 200) is passed as 20, 10, 300, 200.
            p.rc = MciRect{r.x(), r.y(), r.width(), r.height()};
            QCOMPARE_MCI(mciSendCommandA(id, MCI_PUT, MCI_DGV_RECT | MCI_DGV_PUT_DESTINATION, &p), 0);
        };
        // Drawn where the rectangle says, upright and not mirrored, black elsewhere.
        auto check = [&](const QRect& r) {
            // After a new rectangle is put, a picture of the old size may still be standing there,
            // so the size is waited for before the contents are judged.
            QTRY_COMPARE_WITH_TIMEOUT(surface.frame().size(), r.size(), 5000);
            QCOMPARE(surface.destination(), r);
            const QString frameFault = quadrantFault(surface.frame());
            QVERIFY2(frameFault.isEmpty(), qPrintable(frameFault));
            // The frame is the picture alone; the grab is the whole widget as painted. Checking
            // both tells a badly drawn picture from one put in the wrong place.
            const QImage painted = surface.grab().toImage();
            const QString paintFault = quadrantFault(painted, r);
            QVERIFY2(paintFault.isEmpty(), qPrintable(paintFault));
            QVERIFY(!r.contains(surface.width() - 1, surface.height() - 1));
            QVERIFY(isColour(painted.pixel(surface.width() - 1, surface.height() - 1), qRgb(0, 0, 0)));
        };
        // Put while no window is set yet: the device has to remember the rectangle for the window
        // it gets next.
        put(destination);
        MCI_DGV_WINDOW_PARMS window;
        window.hWnd = &surface;
        QCOMPARE_MCI(mciSendCommandA(id, MCI_WINDOW, MCI_DGV_WINDOW_HWND | MCI_WAIT, &window), 0);
        // Not playing: the standing picture is drawn at once.
        QVERIFY(shown.wait(5000));
        check(destination);

        QCOMPARE_MCI(mciPlay(id, 0, 5000), 0);
        // Forgets the pictures shown so far, so that the wait is for one shown after the play
        // command and the new rectangle is put into a running movie.
        shown.clear();
        QVERIFY(shown.wait(5000));
        put(resized);
        check(resized);

        QCOMPARE_MCI(mciClose(id), 0);
        m_id = 0;
        // A closed device must take its picture off the surface, which lives on here.
        QVERIFY(surface.frame().isNull());
    }

    // A high-definition picture shown at half its size or less is decoded
    // at half its size: it is still the whole picture, upright, at every
    // size it goes to, and its own size stays what it is.
    void aPictureShownSmallStaysWhole()
    {
        // A local, destroyed when the test returns and so before cleanup() closes the device: here
        // the surface goes away first.
        VideoSurface surface;
        surface.resize(1920, 1080);
        const MCIDEVICEID id = open("hd-quadrants.mpg");
        QSignalSpy shown(&surface, &VideoSurface::frameShown);
        auto put = [&](const QRect& r) {
            MCI_DGV_PUT_PARMS p;
            p.rc = MciRect{r.x(), r.y(), r.width(), r.height()};
            QCOMPARE_MCI(mciSendCommandA(id, MCI_PUT, MCI_DGV_RECT | MCI_DGV_PUT_DESTINATION, &p), 0);
        };
        auto ownSize = [&] {
            MCI_DGV_RECT_PARMS where;
            // On an error the empty QSize() equals no real size, so the comparison in the test
            // fails.
            if (mciSendCommandA(id, MCI_WHERE, MCI_DGV_WHERE_SOURCE, &where) != 0)
                return QSize();
            return QSize(where.rc.right, where.rc.bottom);
        };
        QCOMPARE(ownSize(), QSize(1920, 1080));
        MCI_DGV_WINDOW_PARMS window;
        window.hWnd = &surface;
        QCOMPARE_MCI(mciSendCommandA(id, MCI_WINDOW, MCI_DGV_WINDOW_HWND | MCI_WAIT, &window), 0);
        QCOMPARE_MCI(mciPlay(id, 0, 3000), 0);
        // A quarter of each side, then the full size, then exactly half, so the movie goes from
        // reduced to full and back while it plays.
        for (const QRect& r : {QRect(0, 0, 480, 270), QRect(0, 0, 1920, 1080), QRect(10, 20, 960, 540)}) {
            put(r);
            shown.clear();
            QVERIFY(shown.wait(5000));
            QTRY_COMPARE_WITH_TIMEOUT(surface.frame().size(), r.size(), 5000);
            const QString fault = quadrantFault(surface.frame());
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("at %1x%2: %3").arg(r.width()).arg(r.height()).arg(fault)));
            // Must stay 1920 by 1080 even while smaller pictures are being decoded.
            QCOMPARE(ownSize(), QSize(1920, 1080));
        }
    }

    void playsWithoutASurface()
    {
        const MCIDEVICEID id = open("long.mpg");
        QCOMPARE_MCI(mciPlay(id, 0, 30000), 0);
        // With no window set, the position must still move on.
        QTRY_VERIFY_WITH_TIMEOUT(mciStatus(id, MCI_STATUS_POSITION) > 500, 5000);
    }

    void movesBetweenSurfaces()
    {
        VideoSurface first;
        VideoSurface second;
        const MCIDEVICEID id = open("red.mpg");
        MCI_DGV_WINDOW_PARMS window;
        window.hWnd = &first;
        QSignalSpy firstShown(&first, &VideoSurface::frameShown);
        QCOMPARE_MCI(mciSendCommandA(id, MCI_WINDOW, MCI_DGV_WINDOW_HWND, &window), 0);
        QVERIFY(firstShown.wait(5000));
        window.hWnd = &second;
        // Made before the command, as with the first surface, so the first picture on the new one
        // is not missed.
        QSignalSpy secondShown(&second, &VideoSurface::frameShown);
        QCOMPARE_MCI(mciSendCommandA(id, MCI_WINDOW, MCI_DGV_WINDOW_HWND, &window), 0);
        QVERIFY(secondShown.wait(5000));
        // Handing the movie over must also clear the surface it leaves, or its last picture would
        // stay there.
        QVERIFY(first.frame().isNull());
        QCOMPARE(second.frame().size(), QSize(352, 288)); // natural size until a rectangle is put
    }

    void configureStoresSettingsPerType()
    {
        MCIDEVICEID id = 0;
        QCOMPARE_MCI(mciOpen("MPEGVideo", QByteArray(), &id), 0);
        m_id = id;
        int shown = 0;
        // Called with the dialog in place of showing it to a user; it works the controls as a user
        // would, and what it returns counts as the dialog's result.
        MpvConfigDialog::execHook = [&](MpvConfigDialog& dialog) {
            ++shown;
            dialog.volume()->setValue(40);
            // Looked up by the stored value, not by position or shown text, so the order of the
            // entries does not matter.
            dialog.audioOutput()->setCurrentIndex(dialog.audioOutput()->findData(QStringLiteral("none")));
            dialog.mute()->setChecked(true);
            dialog.deinterlace()->setChecked(true);
            dialog.keepAspect()->setChecked(true);
            return int(QDialog::Accepted);
        };
        QCOMPARE_MCI(mciSendCommandA(id, MCI_CONFIGURE, MCI_WAIT, nullptr), 0);
        QCOMPARE(shown, 1);
        const MpvSettings stored = MpvSettings::load("MPEGVideo");
        QCOMPARE(stored.volume, 40);
        QVERIFY(stored.mute);
        QCOMPARE(stored.audioOutput, QStringLiteral("none"));
        QVERIFY(stored.deinterlace);
        QVERIFY(stored.keepAspect);
        // The hook did not touch this one, so it must still be off.
        QVERIFY(!stored.hardwareDecoding);
        QCOMPARE(MpvSettings::load("ActiveMovie"), MpvSettings());

        // Cancel keeps what was stored; the dialog starts from it.
        MpvConfigDialog::execHook = [&](MpvConfigDialog& dialog) {
            // QCOMPARE contains a bare return, which does not compile in a lambda that returns
            // int. The inner lambda returns nothing and can hold it.
            [&] { QCOMPARE(dialog.volume()->value(), 40); }();
            dialog.volume()->setValue(10);
            return int(QDialog::Rejected);
        };
        QCOMPARE_MCI(mciSendCommandA(id, MCI_CONFIGURE, MCI_WAIT, nullptr), 0);
        QCOMPARE(MpvSettings::load("MPEGVideo").volume, 40);

        // A movie still opens with the stored settings.
        MCIDEVICEID movie = 0;
        // A second device beside the one in m_id, so it is closed here and not left to cleanup().
        QCOMPARE_MCI(mciOpen("MPEGVideo", media("red.mpg"), &movie), 0);
        QCOMPARE_MCI(mciClose(movie), 0);
        // Later tests expect the defaults, so the stored file must go. That it can be removed also
        // shows that the settings went into the temporary folder.
        QVERIFY(QFile::remove(m_config.filePath(QStringLiteral("Merlo/MerloDisc/1.0.ini"))));
    }

    void settingsReachThePlayingMovieWhenTheDialogCloses()
    {
        // A 352x288 picture stretched into a wide place fills it; with its
        // proportions kept it stands between black bars.
        VideoSurface surface;
        surface.resize(400, 100);
        const MCIDEVICEID movie = open("red.mpg", "ActiveMovie");
        QSignalSpy shown(&surface, &VideoSurface::frameShown);
        MCI_DGV_PUT_PARMS put;
        put.rc = MciRect{0, 0, 400, 100};
        QCOMPARE_MCI(mciSendCommandA(movie, MCI_PUT, MCI_DGV_RECT | MCI_DGV_PUT_DESTINATION, &put), 0);
        MCI_DGV_WINDOW_PARMS window;
        window.hWnd = &surface;
        QCOMPARE_MCI(mciSendCommandA(movie, MCI_WINDOW, MCI_DGV_WINDOW_HWND, &window), 0);
        QCOMPARE_MCI(mciPlay(movie, 0, 2900), 0);
        // The null test comes first, since there is no pixel to read before the first picture. Red
        // near the left edge shows that the picture fills the width before the setting changes.
        QTRY_VERIFY_WITH_TIMEOUT(!surface.frame().isNull() && isColour(surface.frame().pixel(2, 50), qRgb(255, 0, 0)), 5000);

        // Another device of the same type shows the dialog, as Configure does.
        MCIDEVICEID configure = 0;
        QCOMPARE_MCI(mciOpen("ActiveMovie", QByteArray(), &configure), 0);
        MpvConfigDialog::execHook = [](MpvConfigDialog& dialog) {
            dialog.keepAspect()->setChecked(true);
            return int(QDialog::Accepted);
        };
        const MCIERROR err = mciSendCommandA(configure, MCI_CONFIGURE, MCI_WAIT, nullptr);
        // Closed before the result is checked, because m_id holds the playing movie and not this
        // device.
        QCOMPARE_MCI(mciClose(configure), 0);
        QCOMPARE_MCI(err, 0);
        // Kept in proportion, 352x288 at a height of 100 is 352 * 100 / 288, about 122 wide, and
        // stands from about 139 to 261. So x = 2 falls into the black bar and x = 200 into the red
        // picture.
        QTRY_VERIFY_WITH_TIMEOUT(isColour(surface.frame().pixel(2, 50), qRgb(0, 0, 0)), 5000);
        QVERIFY(isColour(surface.frame().pixel(200, 50), qRgb(255, 0, 0)));
        // Another type keeps its own settings.
        QVERIFY(!MpvSettings::load("MPEGVideo").keepAspect);
        QVERIFY(QFile::remove(m_config.filePath(QStringLiteral("Merlo/MerloDisc/1.0.ini"))));
    }

    void nonsenseInTheSettingsFileFallsBackToDefaults()
    {
        const QString file = m_config.filePath(QStringLiteral("Merlo/MerloDisc/1.0.ini"));
        // The folder may not exist yet if no settings have been stored in it.
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // In this format a backslash in a key separates groups, and \n inside the quotes reads as
        // a line break. Both values must be dropped, the volume for being out of range and the
        // output for its characters, so that the result equals untouched settings.
        f.write("[Devices]\nActiveMovie\\Volume=250\nActiveMovie\\AudioOutput=\"\\n\"\n");
        // Closed first so that the text is on disk when the settings are loaded.
        f.close();
        QCOMPARE(MpvSettings::load("ActiveMovie"), MpvSettings());
        MCIDEVICEID id = 0;
        QCOMPARE_MCI(mciOpen("ActiveMovie", media("red.mpg"), &id), 0);
        m_id = id;
        QVERIFY(QFile::remove(file));
    }
};

// Makes the application object that the widgets in these tests need, then runs the test slots. The
// moc output included below is required because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestMpvDevice)
#include "test_mpvdevice.moc"
