// Work off the receiver's thread: only the newest job's result arrives, and
// only while its receiver lives; nothing the job does waits for the work.
#include "platform/backgroundjob.h"

#include <QDeadlineTimer>
#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {
// Work that holds until the test lets it go, and tells when its worker is
// done with it: the worker drops its copy of the work once it has posted.
struct Gate {
    QSemaphore open;
    std::atomic<int> entered{0};
    std::atomic<bool> stopSeen{false};
    std::atomic<bool> stopSeenDeepDown{false};
};

struct Held {
    std::shared_ptr<Gate> gate;
    std::shared_ptr<int> alive = std::make_shared<int>();
    int answer;
    int operator()(std::stop_token stop)
    {
        ++gate->entered;
        gate->open.acquire();
        gate->stopSeen = stop.stop_requested();
        // What the work calls sees the same, without being handed the token.
        gate->stopSeenDeepDown = BackgroundJob::currentStop().stop_requested();
        return answer;
    }
};

// Polls, without turning the event loop, until the worker has let go of the work.
bool workerDone(const std::weak_ptr<int>& alive)
{
    const QDeadlineTimer deadline(10000);
    while (!alive.expired()) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::yield();
    }
    return true;
}
} // namespace

class TestBackgroundJob : public QObject {
    Q_OBJECT

    void newestWins(BackgroundJob::Runs runs)
    {
        QObject receiver;
        BackgroundJob job(&receiver, runs);
        auto gate = std::make_shared<Gate>();
        QList<int> got;
        Held first{gate, std::make_shared<int>(), 1};
        std::weak_ptr<int> firstAlive = first.alive;
        job.start(std::move(first), [&](int v) { got << v; });
        QTRY_COMPARE(gate->entered.load(), 1);
        QVERIFY(job.busy());
        job.start([] { return 2; }, [&](int v) { got << v; });
        QTRY_COMPARE(got, QList<int>{2});
        QVERIFY(!job.busy());
        // The first one answers only now: too late, and it was asked to stop.
        gate->open.release();
        QVERIFY(workerDone(firstAlive));
        QCoreApplication::processEvents();
        QCOMPARE(got, QList<int>{2});
        QVERIFY(gate->stopSeen);
        QVERIFY(gate->stopSeenDeepDown);
        QVERIFY(!BackgroundJob::currentStop().stop_possible());
    }

private slots:
    void onlyTheNewestJobIsDelivered() { newestWins(BackgroundJob::Runs::OnItsOwnThread); }
    void onlyTheNewestJobIsDeliveredFromThePool() { newestWins(BackgroundJob::Runs::InThePool); }

    void aJobSupersededAfterItPostedIsDropped_data()
    {
        QTest::addColumn<bool>("cancel"); // else another start
        QTest::newRow("cancelled") << true;
        QTest::newRow("another job") << false;
    }
    void aJobSupersededAfterItPostedIsDropped()
    {
        QFETCH(bool, cancel);
        QObject receiver;
        BackgroundJob job(&receiver);
        auto gate = std::make_shared<Gate>();
        gate->open.release();
        QList<int> got;
        Held first{gate, std::make_shared<int>(), 1};
        std::weak_ptr<int> alive = first.alive;
        job.start(std::move(first), [&](int v) { got << v; });
        // Its answer waits in the receiver's queue when the job is superseded.
        QVERIFY(workerDone(alive));
        if (cancel) {
            job.cancel();
            QVERIFY(!job.busy());
        } else {
            gate->open.release();
            job.start(Held{gate, std::make_shared<int>(), 2}, [&](int v) { got << v; });
        }
        QTRY_VERIFY(cancel || !got.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(got, cancel ? QList<int>{} : QList<int>{2});
    }

    void aJobDiesWithItsReceiver_data()
    {
        QTest::addColumn<bool>("posted"); // the answer already in the receiver's queue
        QTest::newRow("still working") << false;
        QTest::newRow("answer posted") << true;
    }
    void aJobDiesWithItsReceiver()
    {
        QFETCH(bool, posted);
        auto receiver = std::make_unique<QObject>();
        BackgroundJob job(receiver.get());
        auto gate = std::make_shared<Gate>();
        auto got = std::make_shared<int>(0);
        Held work{gate, std::make_shared<int>(), 1};
        std::weak_ptr<int> alive = work.alive;
        job.start(std::move(work), [got](int) { ++*got; });
        QTRY_COMPARE(gate->entered.load(), 1);
        if (posted) {
            gate->open.release();
            QVERIFY(workerDone(alive));
        }
        // Returns while the work still holds.
        receiver.reset();
        gate->open.release();
        QVERIFY(workerDone(alive));
        QCoreApplication::processEvents();
        QCOMPARE(*got, 0);
        QVERIFY(gate->stopSeen || posted);
        // A receiver gone: a new start runs nothing.
        auto later = std::make_shared<int>();
        std::weak_ptr<int> laterAlive = later;
        job.start([got, later = std::move(later)] { return ++*got; }, [got](int) { ++*got; });
        QVERIFY(!job.busy());
        QVERIFY(workerDone(laterAlive));
        QCoreApplication::processEvents();
        QCOMPARE(*got, 0);
    }

    void aJobGivenUpNeverBlocksItsOwner()
    {
        QObject receiver;
        auto gate = std::make_shared<Gate>();
        auto got = std::make_shared<int>(0);
        Held work{gate, std::make_shared<int>(), 1};
        std::weak_ptr<int> alive = work.alive;
        {
            BackgroundJob job(&receiver);
            job.start(std::move(work), [got](int) { ++*got; });
            QTRY_COMPARE(gate->entered.load(), 1);
        } // gone while its work holds
        QVERIFY(!alive.expired());
        gate->open.release();
        QVERIFY(workerDone(alive));
        QCoreApplication::processEvents();
        QCOMPARE(*got, 0);
        QVERIFY(gate->stopSeen);
    }

    void workThatThrowsDeliversNothing()
    {
        QObject receiver;
        BackgroundJob job(&receiver);
        bool delivered = false;
        auto alive = std::make_shared<int>();
        std::weak_ptr<int> weak = alive;
        QTest::ignoreMessage(QtWarningMsg, "A background job gave up: no answer");
        job.start([alive = std::move(alive)]() -> int { throw std::runtime_error("no answer"); },
                  [&](int) { delivered = true; });
        QVERIFY(workerDone(weak));
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
    }

    void resultsThatCanOnlyBeMovedArrive()
    {
        QObject receiver;
        BackgroundJob job(&receiver);
        std::unique_ptr<int> got;
        job.start([] { return std::make_unique<int>(7); }, [&](std::unique_ptr<int> v) { got = std::move(v); });
        QTRY_VERIFY(got);
        QCOMPARE(*got, 7);
    }
};

QTEST_MAIN(TestBackgroundJob)
#include "test_backgroundjob.moc"
