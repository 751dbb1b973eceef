// The disc reader's process as the player runs it: a reader that crashes,
// hangs, lingers, floods or babbles gives no answer, within its time, and
// nothing it started is left running; the real reader bounds its own memory
// and processor time.
#include "disc/discreader.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// The doubled backslashes reach the shell script as \n, which its printf turns into line ends. The
// text holds no single quote and no percent sign, so it can stand as a quoted printf format. The
// size fits the sectors: 3 * 2324 = 6972.
const QByteArray goodAnswer = "merlodisc-disc 1\\nfile path=/MPEGAV/AVSEQ01.DAT lsn=20 sectors=3 form2=1 size=6972\\nend\\n";

QByteArray readFile(const QByteArray& path)
{
    QFile f(QFile::decodeName(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 vmSizeOf(pid_t pid)
{
    return statusOf(pid, "VmSize").split(' ').value(0).toLongLong() * 1024;
}
} // namespace

class TestDiscReader : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QByteArray folder;

    QByteArray script(const QByteArray& name, const QByteArray& body)
    {
        const QByteArray path = folder + '/' + name;
        writeTestFile(path, "#!/bin/sh\n" + body + '\n');
        ::chmod(path.constData(), 0700);
        return path;
    }

private slots:
    void initTestCase()
    {
        // Blanks and a quote in the readers' folder, as an install folder may have.
        folder = QFile::encodeName(dir.path()) + "/reader's folder";
        QVERIFY(::mkdir(folder.constData(), 0700) == 0);
    }
    void cleanup() { SetDiscReaderPath(QByteArray()); }
    // A name that is not UTF-8 is one the temporary folder cannot remove.
    void cleanupTestCase() { ::unlink((folder + "/data \xff.bin").constData()); }

    void readersThatGiveNoAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<int>("longestMs");
        QTest::newRow("a good answer") << "printf '" + goodAnswer + "'" << true << 5000;
        QTest::newRow("an error as answer") << QByteArray("printf 'merlodisc-disc 1\\nerror not-video-cd\\nend\\n'")
                                            << true << 5000;
        QTest::newRow("its data on descriptor 3, nothing to read on 0")
            << "[ \"$(head -c 5 <&3)\" = HELLO ] && ! read -r line && printf '" + goodAnswer + "'" << true << 5000;
        QTest::newRow("crashes") << QByteArray("printf 'merlodisc-disc 1\\n'; kill -SEGV $$") << false << 5000;
        QTest::newRow("crashes after a whole answer") << "printf '" + goodAnswer + "'; kill -SEGV $$" << false << 5000;
        QTest::newRow("fails after a whole answer") << "printf '" + goodAnswer + "'; exit 1" << false << 5000;
        QTest::newRow("hangs") << QByteArray("exec sleep 60") << false << 2000 + 3000;
        QTest::newRow("lingers after its answer")
            << "printf '" + goodAnswer + "'; exec >&-; exec sleep 60" << false << 2000 + 3000;
        // Ended with its answer, but a process it started still holds the
        // answer open.
        QTest::newRow("leaves a process behind")
            << "sleep 60 & echo $! >\"$0.left\"; printf '" + goodAnswer + "'" << false << 2000 + 3000;
        QTest::newRow("floods") << QByteArray("exec yes merlodisc-disc") << false << 5000;
        QTest::newRow("babbles") << QByteArray("printf 'merlodisc-disc 1\\nfile /MPEGAV/AVSEQ01.DAT\\nend\\n'") << false
                                 << 5000;
        QTest::newRow("is not there") << QByteArray() << false << 5000;
    }
    void readersThatGiveNoAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, answers);
        QFETCH(int, longestMs);
        const QByteArray reader = body.isNull() ? folder + "/missing reader" : script("reader", body);
        SetDiscReaderPath(reader);
        ::unlink((reader + ".left").constData());
        const QByteArray data = folder + "/data \xff.bin";
        writeTestFile(data, "HELLO, disc");
        const int fd = ::open(data.constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QElapsedTimer clock;
        clock.start();
        const std::optional<DiscAnswer> answer = RunDiscReader({"cue", "/x.cue"}, fd, 2000);
        ::close(fd);
        QVERIFY2(clock.elapsed() < longestMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(answer.has_value(), answers);
        // Nothing of it is left running.
        QCOMPARE(childRunning("reader"), 0);
        QCOMPARE(childRunning("sleep"), 0);
        QCOMPARE(childRunning("yes"), 0);
        // Nor anything it started.
        const QByteArray left = readFile(reader + ".left").trimmed();
        if (!left.isEmpty()) {
            const pid_t pid = pid_t(left.toInt());
            QTRY_VERIFY2_WITH_TIMEOUT(processEnded(pid), qPrintable("process " + left + " of the reader still runs"), 2000);
        }
    }

    void theReaderBoundsItselfAndIsEndedInTime()
    {
        // A reader stopped before it reads anything: its sheet is a pipe that
        // nobody writes.
        const QByteArray fifo = folder + "/disc.cue";
        ::unlink(fifo.constData());
        QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
        const int fd = ::open(mediaPath("vcd/disc.bin").constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        std::atomic<bool> done{false};
        std::optional<DiscAnswer> answer;
        QElapsedTimer clock;
        clock.start();
        std::thread run([&] {
            answer = RunDiscReader({"cue", fifo}, fd, 4000);
            done = true;
        });
        // On every way out, a failed check's too: the run, and with it the
        // reader, ends in its time before the test goes on.
        struct Join {
            std::thread& thread;
            ~Join()
            {
                if (thread.joinable())
                    thread.join();
            }
        } join{run};
        pid_t pid = 0;
        // However the test ends, the reader's group is ended (it may hold
        // this test's output open) and the thread that runs it is waited for.
        struct Ending {
            std::thread& run;
            pid_t& pid;
            int fd;
            ~Ending()
            {
                if (pid > 0)
                    ::kill(-pid, SIGKILL);
                run.join();
                ::close(fd);
            }
        } ending{run, pid, fd};
        QTRY_VERIFY_WITH_TIMEOUT((pid = childRunning("merlodisc-discinfo")) != 0 || done, 4000);
        QVERIFY(pid != 0);
        // Each limit is looked for until it is set: the reader sets them one
        // after another.
        QTRY_COMPARE(limitOf(pid, "Max cpu time"), QByteArray("5"));
        QTRY_COMPARE(limitOf(pid, "Max core file size"), QByteArray("0"));
        QTRY_VERIFY(limitOf(pid, "Max address space") != "unlimited");
        // What it may add to the address space it started with.
        const qint64 addressSpace = limitOf(pid, "Max address space").toLongLong();
        const qint64 size = vmSizeOf(pid);
        QVERIFY2(addressSpace > size && addressSpace - size <= 256ll * 1024 * 1024,
                 qPrintable(QStringLiteral("%1 of %2").arg(addressSpace).arg(size)));
        QTRY_VERIFY_WITH_TIMEOUT(done, 4000 + 3000);
        QVERIFY(!answer);
        QVERIFY2(clock.elapsed() >= 4000 && clock.elapsed() < 4000 + 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(::kill(pid, 0) != 0); // ended and gone
    }
};

QTEST_MAIN(TestDiscReader)
#include "test_discreader.moc"
