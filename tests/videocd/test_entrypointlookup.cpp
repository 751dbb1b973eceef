// The entry points read off the window's thread: an answer for a movie that
// is no longer wanted is dropped, however late it comes; answers are kept
// while the file that holds the disc stays the same, and read again when it
// changes or when the disc is in a drive.
#include "disc/entrypointlookup.h"
#include "platform/backgroundjob.h"
#include "videocdfixture.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <thread>
#include <utime.h>

namespace {
// A reader that answers with the path's length, and holds the answer for
// paths that start with "slow" until the test lets it go.
struct Reader {
    QSemaphore slow;
    std::atomic<int> reads{0};
    QList<std::uint32_t> operator()(const QByteArray& path)
    {
        ++reads;
        if (path.contains("slow"))
            slow.acquire();
        return {std::uint32_t(path.size()) * 1000};
    }
};
} // namespace

class TestEntryPointLookup : public QObject {
    Q_OBJECT

private slots:
    void onlyTheWantedAnswer()
    {
        auto reader = std::make_shared<Reader>();
        EntryPointLookup lookup(nullptr, [reader](const QByteArray& p) { return (*reader)(p); });
        QSignalSpy found(&lookup, &EntryPointLookup::found);
        lookup.request("/slow/first track");
        QTRY_COMPARE(reader->reads.load(), 1);
        lookup.request("/second");
        QTRY_COMPARE(found.size(), 1);
        QCOMPARE(found[0][0].toByteArray(), QByteArray("/second"));
        // The first one answers only now: too late.
        reader->slow.release();
        QTest::qWait(200);
        QCOMPARE(found.size(), 1);

        // Given up without another: nothing comes.
        lookup.request("/slow/third");
        QTRY_COMPARE(reader->reads.load(), 3);
        lookup.cancel();
        reader->slow.release();
        QTest::qWait(200);
        QCOMPARE(found.size(), 1);
    }

    void aReadGivenUpIsNotKept()
    {
        // The first read waits until it is given up, as a disc reader does.
        std::atomic<int> reads{0};
        std::atomic<bool> gaveUp{false};
        EntryPointLookup lookup(nullptr, [&](const QByteArray&) -> QList<std::uint32_t> {
            if (++reads == 1) {
                const QDeadlineTimer deadline(10000);
                while (!BackgroundJob::currentStop().stop_requested() && !deadline.hasExpired())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                gaveUp = true;
                return {};
            }
            return {42};
        });
        QSignalSpy found(&lookup, &EntryPointLookup::found);
        VideoCdImage image;
        image.make("entries");
        lookup.request(image.cue);
        QTRY_COMPARE(reads.load(), 1);
        lookup.cancel();
        QTRY_VERIFY(gaveUp);
        lookup.request(image.cue);
        QTRY_COMPARE(found.size(), 1);
        QCOMPARE(found[0][1].value<QList<std::uint32_t>>(), QList<std::uint32_t>{42});
        QCOMPARE(reads.load(), 2);
    }

    void keptWhileTheDiscFileStays()
    {
        auto reader = std::make_shared<Reader>();
        EntryPointLookup lookup(nullptr, [reader](const QByteArray& p) { return (*reader)(p); });
        QSignalSpy found(&lookup, &EntryPointLookup::found);
        VideoCdImage image;
        image.make("entries");
        const auto ask = [&](const QByteArray& path) {
            found.clear();
            lookup.request(path);
            QTRY_COMPARE(found.size(), 1);
            QCOMPARE(found[0][0].toByteArray(), path);
            QCOMPARE(found[0][1].value<QList<std::uint32_t>>(), QList<std::uint32_t>{std::uint32_t(path.size()) * 1000});
        };
        const QByteArray track = image.cue + "/MPEGAV/AVSEQ01.DAT";
        ask(track);
        ask(track);
        ask(image.cue);
        ask(image.cue);
        QCOMPARE(reader->reads.load(), 2);
        // Another disc in the image's place: read again.
        writeBytes(image.cue, readBytes(image.cue) + "REM another\r\n");
        ask(track);
        QCOMPARE(reader->reads.load(), 3);
        // A drive's disc may be changed at any time: never kept.
        ask("/dev/no such drive/MPEGAV/AVSEQ01.DAT");
        ask("/dev/no such drive/MPEGAV/AVSEQ01.DAT");
        QCOMPARE(reader->reads.load(), 5);
    }
};

QTEST_MAIN(TestEntryPointLookup)
#include "test_entrypointlookup.moc"
