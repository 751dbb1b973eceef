// The disc reader's process as the player runs it: a reader that crashes,
// hangs, lingers, floods or babbles gives no answer, within its time; the
// real reader bounds its own memory and processor time.
#include "disc/discreader.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
const QByteArray goodAnswer = "merlodisc-disc 1\\nfile path=/MPEGAV/AVSEQ01.DAT lsn=20 sectors=3 form2=1 size=6972\\nend\\n";

QByteArray readFile(const QByteArray& path)
{
    QFile f(QFile::decodeName(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A child of this process running program, or 0.
pid_t childRunning(const QByteArray& program)
{
    pid_t found = 0;
    DIR* proc = ::opendir("/proc");
    while (proc && !found) {
        const dirent* e = ::readdir(proc);
        if (!e)
            break;
        const QByteArray stat = readFile(QByteArray("/proc/") + e->d_name + "/stat");
        // "pid (comm) state ppid ...": the name may hold blanks.
        const qsizetype close = stat.lastIndexOf(')');
        const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
        if (close > 0 && rest.size() > 1 && rest[1].toInt() == ::getpid()
            && stat.mid(stat.indexOf('(') + 1, close - stat.indexOf('(') - 1) == program.left(15))
            found = pid_t(QByteArray(e->d_name).toInt());
    }
    if (proc)
        ::closedir(proc);
    return found;
}

// The soft limit of a resource as /proc/PID/limits shows it.
QByteArray limitOf(pid_t pid, const QByteArray& name)
{
    for (const QByteArray& line : readFile("/proc/" + QByteArray::number(pid) + "/limits").split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).simplified().split(' ').value(0);
    return QByteArray();
}

qint64 vmSizeOf(pid_t pid)
{
    for (const QByteArray& line : readFile("/proc/" + QByteArray::number(pid) + "/status").split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).simplified().split(' ').value(0).toLongLong() * 1024;
    return -1;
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
        SetDiscReaderPath(body.isNull() ? folder + "/missing reader" : script("reader", body));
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
        QCOMPARE(childRunning("reader"), pid_t(0));
        QCOMPARE(childRunning("sleep"), pid_t(0));
        QCOMPARE(childRunning("yes"), pid_t(0));
    }

    void theReaderBoundsItselfAndIsEndedInTime()
    {
        // A reader stopped before it reads anything: its sheet is a pipe that
        // nobody writes.
        const QByteArray fifo = folder + "/disc.cue";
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
        QTRY_VERIFY_WITH_TIMEOUT((pid = childRunning("merlodisc-discinfo")) != 0 || done, 4000);
        QVERIFY(pid != 0);
        // The reader sets its limits one after another, the address space last.
        QTRY_VERIFY(limitOf(pid, "Max address space").toLongLong() > 0);
        QCOMPARE(limitOf(pid, "Max cpu time"), QByteArray("5"));
        QCOMPARE(limitOf(pid, "Max core file size"), QByteArray("0"));
        // What it may add to the address space it started with.
        const qint64 addressSpace = limitOf(pid, "Max address space").toLongLong();
        const qint64 size = vmSizeOf(pid);
        QVERIFY2(addressSpace > size && addressSpace - size <= 256ll * 1024 * 1024,
                 qPrintable(QStringLiteral("%1 of %2").arg(addressSpace).arg(size)));
        run.join();
        ::close(fd);
        QVERIFY(!answer);
        QVERIFY2(clock.elapsed() >= 4000 && clock.elapsed() < 4000 + 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(::kill(pid, 0) != 0); // ended and gone
    }
};

QTEST_MAIN(TestDiscReader)
#include "test_discreader.moc"
