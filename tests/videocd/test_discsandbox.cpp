// Discs crafted against the disc libraries, a reader that tries to get out
// once it is confined, and readers whose answers no disc could give: the
// reader is ended, the player says the disc cannot be read, and nothing
// outside the disc is touched.
#include "disc/discreader.h"
#include "disc/videocddisc.h"
#include "playback/mci/mci.h"
#include "playback/mpv/discstream.h"
#include "videocdfixture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <sys/wait.h>
#include <thread>

namespace {
QByteArray messageOf(MCIERROR error)
{
    char text[512] = {};
    mciGetErrorStringA(error, text, sizeof text);
    return text;
}
const QByteArray damaged = messageOf(MCIERR_DISC_IMAGE);

// What the player says when it is to play the image; empty when it plays.
QByteArray playerSays(const QByteArray& image)
{
    MCIERROR error = 0;
    const std::unique_ptr<DiscStream> stream = DiscStream::forElement(image, &error);
    return stream ? QByteArray() : messageOf(error);
}

// The tests' copy of the reader, which tries MERLO_READER_BREAK_OUT once
// it has confined itself.
QByteArray breakOutReader()
{
    SetDiscReaderPath(QByteArray());
    return DiscReaderPath() + "-breakout";
}

// How the reader ends, run as the player runs it on the image.
int readerEnding(const VideoCdImage& image, std::optional<DiscAnswer>* answer = nullptr)
{
    const int fd = ::open(image.bin.constData(), O_RDONLY | O_CLOEXEC);
    int status = -1;
    const std::optional<DiscAnswer> got = RunDiscReader({"cue", image.cue}, fd, 10000, &status);
    ::close(fd);
    if (answer)
        *answer = got;
    return status;
}

QByteArray signalOf(int status)
{
    if (WIFSIGNALED(status))
        return QByteArray("killed by ") + sigabbrev_np(WTERMSIG(status));
    return "exit " + QByteArray::number(WEXITSTATUS(status));
}
} // namespace

class TestDiscSandbox : public QObject {
    Q_OBJECT
    VideoCdImage image;

private slots:
    void initTestCase()
    {
        isolateUserFolders();
        QVERIFY2(::access(breakOutReader().constData(), X_OK) == 0, breakOutReader().constData());
        QCOMPARE(damaged, QByteArray("MCI error: The file is not a disc image that can be read, or it is damaged."));
    }
    void cleanup()
    {
        SetDiscReaderPath(QByteArray());
        qunsetenv("MERLO_READER_BREAK_OUT");
        qunsetenv("MERLO_READER_BREAK_OUT_FILE");
    }

    // One byte of a Super Video CD, the top byte of a file's extent in its
    // SVCD and EXT folders, makes the Video CD library write where the disc
    // says: the reader dies of it, confined, and the player says why.
    void craftedDiscsAreDamagedDiscs_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("topByte");
        for (const char* file : {"EXT/SCANDATA.DAT", "SVCD/SEARCH.DAT"})
            for (int topByte : {0x80, 0xC0, 0xF0})
                QTest::addRow("%s, %02x", file, topByte) << QByteArray(file) << topByte;
    }
    void craftedDiscsAreDamagedDiscs()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, topByte);
        image.make("svcd");
        QByteArray bin = readBytes(image.bin);
        // The extent as the little-endian half of the record gives it.
        bin[recordOf(bin, file) + 5] = char(topByte);
        writeBytes(image.bin, bin);

        const int status = readerEnding(image);
        QVERIFY2(WIFSIGNALED(status), signalOf(status).constData());
        QCOMPARE(playerSays(image.cue), damaged);
    }

    // The reader built with a way out: whatever it tries once confined
    // ends it, by the kernel, before the disc is read; the player says the
    // disc cannot be read. Trying nothing, it reads the disc as the reader does.
    void aReaderThatTriesToGetOutIsEnded_data()
    {
        QTest::addColumn<QByteArray>("attempt");
        QTest::newRow("nothing") << QByteArray("none");
        QTest::newRow("read a file it was not given") << QByteArray("read");
        QTest::newRow("make a file") << QByteArray("create");
        QTest::newRow("make a socket") << QByteArray("socket");
        QTest::newRow("start a process") << QByteArray("process");
        QTest::newRow("write elsewhere than its answer") << QByteArray("stderr");
    }
    void aReaderThatTriesToGetOutIsEnded()
    {
        QFETCH(QByteArray, attempt);
        image.make("svcd");
        const QByteArray secret = image.folder + "/secret words";
        writeBytes(secret, "not for a disc to read\n");
        const QByteArray made = image.folder + "/made by the disc";
        qputenv("MERLO_READER_BREAK_OUT", attempt);
        qputenv("MERLO_READER_BREAK_OUT_FILE", attempt == "create" ? made : secret);
        SetDiscReaderPath(breakOutReader());

        std::optional<DiscAnswer> answer;
        const int status = readerEnding(image, &answer);
        if (attempt == "none") {
            QCOMPARE(signalOf(status), QByteArray("exit 0"));
            QVERIFY(answer && answer->files.size() == 3);
            QCOMPARE(playerSays(image.cue), QByteArray());
            return;
        }
        QCOMPARE(signalOf(status), QByteArray("killed by SYS"));
        QVERIFY(!answer);
        QCOMPARE(playerSays(image.cue), damaged);
        QVERIFY(::access(made.constData(), F_OK) != 0);
    }

    // Seen from outside while it runs: the reader has its filter, cannot
    // gain rights, holds few descriptors, may start no process and write no
    // more than an answer, leads a session of its own, and the player made
    // no file for it. At the player's deadline it is ended.
    void theReaderIsConfinedWhileItReads()
    {
        image.make();
        QTemporaryDir temporary;
        const QByteArray oldTemporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        qputenv("MERLO_READER_BREAK_OUT", "spin");
        SetDiscReaderPath(breakOutReader());
        std::atomic<bool> done{false};
        DiscError error = DiscError::None;
        std::thread run([&] {
            std::unique_ptr<VideoCdDisc> disc = VideoCdDisc::open(image.cue, &error);
            done = true;
        });
        int pid = 0;
        struct Ending {
            std::thread& run;
            int& pid;
            const QByteArray& oldTemporary;
            ~Ending()
            {
                if (pid > 0)
                    ::kill(-pid, SIGKILL);
                run.join();
                qputenv("TMPDIR", oldTemporary);
            }
        } ending{run, pid, oldTemporary};
        QTRY_VERIFY_WITH_TIMEOUT((pid = childRunning("merlodisc-discinfo-breakout")) != 0 || done, 5000);
        QVERIFY(pid != 0);
        QTRY_COMPARE(statusOf(pid, "Seccomp"), QByteArray("2"));
        QCOMPARE(statusOf(pid, "NoNewPrivs"), QByteArray("1"));
        QVERIFY2(limitOf(pid, "Max open files").toInt() <= 64, limitOf(pid, "Max open files").constData());
        QCOMPARE(limitOf(pid, "Max processes"), QByteArray("0"));
        QCOMPARE(limitOf(pid, "Max file size"), QByteArray::number(maxDiscAnswerBytes));
        QCOMPARE(statOf(pid).value(3).toInt(), pid);
        QCOMPARE(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        ::kill(-pid, SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        QCOMPARE(error, DiscError::BadImage);
    }

    // Answers outside what a disc can be are no answers, however the
    // data file is made: a stride of 4 GB over a sparse file of 300 GB would
    // make one read take hundreds of gigabytes. A disc of 99 tracks is one.
    void answersNoDiscCouldGiveAreRefused_data()
    {
        QTest::addColumn<QByteArray>("files");
        QTest::addColumn<int>("tracks"); // 0: refused
        const auto track = [](int n, std::uint64_t lsn, std::uint64_t stride) {
            return "file path=/MPEGAV/AVSEQ" + QByteArray::number(n).rightJustified(2, '0') + ".DAT lsn="
                + QByteArray::number(lsn) + " sectors=297 form2=1 size=690228 offset=" + QByteArray::number(lsn * 2352 + 24)
                + " stride=" + QByteArray::number(stride) + "\n";
        };
        QTest::newRow("a sound answer") << track(1, 450, 2352) << 1;
        QTest::newRow("a stride of 4 GB") << track(1, 450, 4294967295u) << 0;
        QTest::newRow("a stride wider than a raw sector") << track(1, 450, 2353) << 0;
        QTest::newRow("sectors past the longest disc") << track(1, maxDiscSectors - 100, 2352) << 0;
        QByteArray many;
        for (int n = 1; n <= 99; ++n)
            many += track(n, 450 + 300 * std::uint64_t(n), 2352);
        QTest::newRow("99 tracks") << many << 99;
        QTest::newRow("100 tracks") << many + track(100, 450 + 300 * 100, 2352) << 0;
    }
    void answersNoDiscCouldGiveAreRefused()
    {
        QFETCH(QByteArray, files);
        QFETCH(int, tracks);
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        const QByteArray data = folder + "/disc.bin";
        writeTestFile(data, QByteArray());
        if (::truncate(data.constData(), 300ll * 1024 * 1024 * 1024) != 0)
            QSKIP("no sparse file of 300 GB here");
        writeTestFile(folder + "/disc.cue", "FILE \"disc.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n");
        writeTestFile(folder + "/reader.answer", "merlodisc-disc 1\n" + files + "end\n");
        writeTestFile(folder + "/reader", "#!/bin/sh\nexec cat \"$0.answer\"\n");
        ::chmod((folder + "/reader").constData(), 0700);
        SetDiscReaderPath(folder + "/reader");

        DiscError error = DiscError::None;
        const std::unique_ptr<VideoCdDisc> disc = VideoCdDisc::open(folder + "/disc.cue", &error);
        if (tracks == 0) {
            QVERIFY(!disc);
            QCOMPARE(error, DiscError::BadImage);
            return;
        }
        QVERIFY(disc);
        QCOMPARE(disc->tracks().size(), tracks);
        // Its sectors are read as a disc's are, a run at a time.
        DiscFileReader reader(VideoCdDisc::openForReading(folder + "/disc.cue", &error), disc->tracks().first());
        QByteArray buffer(4096, 'x');
        QCOMPARE(reader.read(buffer.data(), 4096), 4096);
        QCOMPARE(buffer, QByteArray(4096, '\0'));
    }
};

QTEST_MAIN(TestDiscSandbox)
#include "test_discsandbox.moc"
