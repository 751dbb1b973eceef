// A drive that stops answering: a read of its sectors can be given up, and so
// can the disc reader that reads its structure; the engine device playing
// from it closes at once on the caller's thread and its engine still ends,
// and a program that closes it ends though the read never returns.
#include "../mci/mcitest.h"
#include "disc/discreader.h"
#include "disc/videocddisc.h"
#include "platform/backgroundjob.h"
#include "playback/mci/mcidevice.h"
#include "playback/mpv/mpvdevice.h"
#include "playback/player.h"
#include "videocdfixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <signal.h>
#include <sys/stat.h>
#include <thread>

namespace {
constexpr const char* childSwitch = "--close-while-stalled";

// Holds every read that comes while it is armed, until it is opened. A held
// read may outlive the test that made it (the engine gives it up and goes
// on), so what it waits on is shared with the read rather than owned here.
class Drive {
public:
    Drive()
    {
        SetSectorReadStall([state = state_] { state->hold(); });
    }
    ~Drive()
    {
        open();
        SetSectorReadStall(nullptr);
    }
    void arm() { state_->armed = true; }
    void open()
    {
        std::lock_guard lock(state_->mutex);
        state_->opened = true;
        state_->changed.notify_all();
    }
    int held() const { return state_->held; }
    bool opened() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->opened;
    }
    // Polls, turning the event loop, until a read is held.
    bool waitForHeldRead(int ms = 15000) const
    {
        const QDeadlineTimer deadline(ms);
        while (state_->held == 0 && !deadline.hasExpired())
            QTest::qWait(5);
        return state_->held > 0;
    }

private:
    struct State {
        void hold()
        {
            if (!armed)
                return;
            ++held;
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return opened; });
        }
        std::atomic<bool> armed{false};
        std::atomic<int> held{0};
        std::mutex mutex;
        std::condition_variable changed;
        bool opened = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The disc reader while it lives: one that never answers, as one reading a
// stalled drive. However a test ends, no reader of it is left behind.
class StalledReader {
public:
    StalledReader()
    {
        writeBytes(path_, "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/reader pid\"\nexec sleep 120 2>/dev/null\n");
        made_ = ::chmod(path_.constData(), 0700) == 0;
        SetDiscReaderPath(path_);
    }
    ~StalledReader()
    {
        SetDiscReaderPath(QByteArray());
        if (pid_ > 0)
            ::kill(pid_, SIGKILL);
    }
    bool made() const { return made_; }
    // Polls, turning the event loop, until a reader has started: its process, or 0.
    pid_t waitForStart(int ms = 10000)
    {
        const QDeadlineTimer deadline(ms);
        while (!QFile::exists(QFile::decodeName(pidFile_)) && !deadline.hasExpired())
            QTest::qWait(10);
        pid_ = readBytes(pidFile_).trimmed().toInt();
        return pid_;
    }

private:
    QTemporaryDir dir_;
    QByteArray pidFile_ = QFile::encodeName(dir_.filePath(QStringLiteral("reader pid")));
    QByteArray path_ = QFile::encodeName(dir_.filePath(QStringLiteral("stalled reader")));
    bool made_ = false;
    pid_t pid_ = 0;
};

// Opens the first track of the image on the engine and plays it until one
// of its reads is held.
MCIERROR playUntilHeld(const VideoCdImage& image, Drive& drive, MCIDEVICEID* id)
{
    if (MCIERROR err = mciOpen("MPEGVideo", image.cue + "/MPEGAV/AVSEQ01.DAT", id))
        return err;
    drive.arm();
    // Back to the start, which the engine reads again, and on from there.
    MCI_SEEK_PARMS seek;
    seek.dwTo = 0;
    if (MCIERROR err = mciSendCommandA(*id, MCI_SEEK, MCI_TO, &seek))
        return err;
    return mciPlay(*id, 500, mciStatus(*id, MCI_STATUS_LENGTH));
}

int closeWhileStalled(int argc, char** argv)
{
    QApplication app(argc, argv);
    isolateUserFolders();
    VideoCdImage image;
    image.make();
    // Never opened: the read it holds never returns. Kept reachable, as a
    // drive the program still knows of at its end.
    static Drive* const drive = new Drive;
    MCIDEVICEID id = 0;
    if (playUntilHeld(image, *drive, &id) != 0)
        return 2;
    if (!drive->waitForHeldRead())
        return 3;
    if (mciClose(id) != 0)
        return 4;
    return 0;
}
} // namespace

class TestStalledDisc : public QObject {
    Q_OBJECT
    VideoCdImage image;

private slots:
    void initTestCase() { isolateUserFolders(); }
    void init() { image.make(); }
    void cleanup() { QCOMPARE(openMciDeviceCount(), 0); }

    void aReadOfAStalledDriveCanBeGivenUp()
    {
        DiscError error = DiscError::None;
        const auto disc = VideoCdDisc::open(image.cue, &error);
        QVERIFY(disc);
        Drive drive;
        DiscFileReader reader(VideoCdDisc::openForReading(image.cue, &error), disc->tracks().first());
        drive.arm();
        std::atomic<bool> returned{false};
        std::int64_t got = 0;
        std::jthread engine([&] {
            char buffer[4096];
            got = reader.read(buffer, sizeof buffer);
            returned = true;
        });
        // However the test ends, the engine's thread does.
        const auto done = qScopeGuard([&] {
            reader.cancel();
            drive.open();
        });
        QVERIFY(drive.waitForHeldRead());
        QVERIFY(!returned);
        reader.cancel();
        // Given up while the drive still holds the read.
        QTRY_VERIFY_WITH_TIMEOUT(returned, 10000);
        QVERIFY(!drive.opened());
        QCOMPARE(got, -1);
        char buffer[16];
        QCOMPARE(reader.read(buffer, sizeof buffer), -1);
    }

    void aDiscReaderOnAStalledDriveEndsWithItsJob()
    {
        StalledReader reader;
        QVERIFY(reader.made());

        QObject receiver;
        BackgroundJob job(&receiver);
        auto alive = std::make_shared<int>();
        std::weak_ptr<int> working = alive;
        bool delivered = false;
        job.start(
            [cue = image.cue, alive = std::move(alive)] {
                DiscError error = DiscError::None;
                return VideoCdDisc::open(cue, &error) != nullptr;
            },
            [&](bool) { delivered = true; });
        const pid_t pid = reader.waitForStart();
        QVERIFY(pid > 0);
        QVERIFY(::kill(pid, 0) == 0);
        job.cancel();
        // Well before the reader's own time limit, the work is over and the reader gone.
        const QDeadlineTimer deadline(8000);
        while (!working.expired() && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QVERIFY2(working.expired(), "the work still waits for the reader");
        QVERIFY(::kill(pid, 0) != 0);
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
    }

    // A disc image added to the list is read off the window's thread: while
    // its reader stalls, the add and a clear of the list return at once,
    // and the reader goes with the add given up.
    void anImageAddedWhileItsReaderStallsHoldsNothing()
    {
        StalledReader reader;
        QVERIFY(reader.made());

        Player player;
        player.StopTimers();
        int added = 0;
        QElapsedTimer held;
        held.start();
        player.AddMoviesThen({image.cue}, false, [&] { ++added; });
        QVERIFY2(held.elapsed() < 2000, "the add waited for the disc reader");
        QVERIFY(player.LoadingMovies());
        const pid_t pid = reader.waitForStart();
        QVERIFY(pid > 0);

        held.restart();
        player.ClearMovies();
        QVERIFY2(held.elapsed() < 2000, "clearing the list waited for the disc reader");
        QVERIFY(!player.LoadingMovies());
        // Well before the reader's own time limit it is gone, and the add never lands.
        const QDeadlineTimer deadline(8000);
        while (::kill(pid, 0) == 0 && !deadline.hasExpired())
            QTest::qWait(10);
        QVERIFY2(::kill(pid, 0) != 0, "the disc reader was left running");
        QTest::qWait(50);
        QCOMPARE(added, 0);
        QCOMPARE(player.Movies().MovieCount(), 0);
    }

    void closingTheEngineOverAStalledReadReturnsAtOnce()
    {
        Drive drive;
        MCIDEVICEID id = 0;
        QCOMPARE_MCI(playUntilHeld(image, drive, &id), 0);
        QVERIFY2(drive.waitForHeldRead(), "the engine read nothing more");
        // Should the close wait for the read, this lets it go after a while.
        std::atomic<bool> closed{false};
        std::atomic<bool> forced{false};
        std::jthread watchdog([&] {
            const QDeadlineTimer deadline(20000);
            while (!closed && !deadline.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!closed) {
                forced = true;
                drive.open();
            }
        });
        const MCIERROR err = mciClose(id);
        closed = true;
        watchdog.join();
        QCOMPARE_MCI(err, 0);
        QVERIFY2(!forced, "the close waited for the stalled read");
        // The engine ends too, with the read still held.
        QTRY_COMPARE_WITH_TIMEOUT(MpvDevice::endingEngines(), 0, 10000);
        QVERIFY(!drive.opened());
    }

    void aProgramThatClosesOverAStalledReadEnds()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(childSwitch)});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray errors = child.readAllStandardError();
        QVERIFY2(!errors.contains("Sanitizer"), errors.constData());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
};

int main(int argc, char** argv)
{
    if (argc == 2 && qstrcmp(argv[1], childSwitch) == 0)
        return closeWhileStalled(argc, argv);
    QApplication app(argc, argv);
    TestStalledDisc test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_stalleddisc.moc"
