// Many open-play-close cycles on the libmpv device leave no threads, files or
// memory behind.
#include "mcitest.h"
#include "playback/mci/mcidevice.h"
#include "playback/video/videosurface.h"
#include "testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {
#if defined(__SANITIZE_ADDRESS__)
// The sanitizers slow the engine's start several times over.
constexpr int cycles = 150;
// Freed memory stays resident in the sanitizer's quarantine, so the heap in
// use is measured instead of the resident size.
qint64 memoryKb() { return static_cast<qint64>(__sanitizer_get_current_allocated_bytes() / 1024); }
#else
constexpr int cycles = 500;
qint64 memoryKb();
#endif

int entries(const char* folder)
{
    return static_cast<int>(QDir(QLatin1String(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

// The count of entries once it has stayed the same for 300 ms (at most 10 s):
// the threads and files of the last cycle's engine may still be ending.
int settledEntries(const char* folder)
{
    int last = entries(folder);
    QElapsedTimer still;
    still.start();
    QDeadlineTimer deadline(10000);
    while (still.elapsed() < 300 && !deadline.hasExpired()) {
        QTest::qWait(20);
        const int now = entries(folder);
        if (now != last) {
            last = now;
            still.restart();
        }
    }
    return last;
}

#if !defined(__SANITIZE_ADDRESS__)
qint64 memoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}
#endif
} // namespace

class TestMciSoak : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;

    void cycle(const QByteArray& file, VideoSurface* surface, int i)
    {
        MCIDEVICEID id = 0;
        QCOMPARE_MCI(mciOpen(i % 2 ? "ActiveMovie" : "MPEGVideo", file, &id), 0);
        if (surface) {
            MCI_DGV_WINDOW_PARMS window;
            window.hWnd = surface;
            QCOMPARE_MCI(mciSendCommandA(id, MCI_WINDOW, MCI_DGV_WINDOW_HWND, &window), 0);
        }
        QCOMPARE_MCI(mciPlay(id, 0, 400), 0);
        // Now and then it plays a moment before it is asked where it is.
        if (i % 25 == 0)
            QTest::qWait(50);
        QCoreApplication::processEvents();
        QVERIFY(mciStatus(id, MCI_STATUS_POSITION) <= 400);
        QCOMPARE_MCI(mciClose(id), 0);
    }

private slots:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        // No sound server in the test machines: spare each cycle the search.
        QDir().mkpath(m_config.filePath(QStringLiteral("Merlo/MerloDisc")));
        QFile ini(m_config.filePath(QStringLiteral("Merlo/MerloDisc/1.0.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Devices]\nMPEGVideo\\AudioOutput=none\nActiveMovie\\AudioOutput=none\n");
    }

    void openPlayCloseLeavesNothingBehind()
    {
        const QByteArray file = QFile::encodeName(mediaDir() + QStringLiteral("/red.mpg"));
        VideoSurface surface;
        surface.resize(176, 144);
        for (int i = 0; i < 6; ++i) // engine and Qt set up what they keep for the whole run
            cycle(file, i % 2 ? &surface : nullptr, i);
        const int threads = settledEntries("/proc/self/task");
        const int files = settledEntries("/proc/self/fd");
        const qint64 rss = memoryKb();

        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < cycles; ++i) {
            cycle(file, i % 2 ? &surface : nullptr, i);
            if (QTest::currentTestFailed())
                return;
        }
        qInfo("%d cycles in %lld ms", cycles, timer.elapsed());
        QCOMPARE(openMciDeviceCount(), 0);
        // What the last cycles' engines held ends a moment after them.
        QTRY_COMPARE_WITH_TIMEOUT(entries("/proc/self/task"), threads, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(entries("/proc/self/fd"), files, 10000);
        const qint64 grown = memoryKb() - rss;
        QVERIFY2(grown < 64 * 1024, qPrintable(QStringLiteral("memory grew by %1 kB").arg(grown)));
    }
};

QTEST_MAIN(TestMciSoak)
#include "test_mcisoak.moc"
