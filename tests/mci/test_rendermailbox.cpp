// The handshake between a render thread and the threads that ask it for
// pictures, without a window: a fake render thread records every letter.
// Lost wake-ups show by content (a render thread that never sees the last
// state), deadlocks by a bounded wait that ends the run.
#include "playback/video/rendermailbox.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {
using namespace std::chrono_literals;

// Far beyond what any of these takes, even under the sanitizers on a loaded machine.
constexpr auto deadlockAfter = 30s;

struct Target {
    int value = 0;   // the newest thing posted
    int changes = 0; // how many posts changed it
    int window = 0;  // what the render thread draws into, 0: nothing
};
using Mailbox = RenderMailbox<Target, int>;
using Kind = Mailbox::Letter::Kind;

// Waits for done, at most deadlockAfter; a wait that runs out ends the test
// run, since a thread stuck in the mailbox cannot be joined.
void waitBounded(const std::function<bool()>& done, const char* what)
{
    const auto deadline = std::chrono::steady_clock::now() + deadlockAfter;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            qFatal("stuck: %s", what);
        std::this_thread::sleep_for(100us);
    }
}

// Runs work on a thread of its own and waits for it, bounded.
void runBounded(const std::function<void()>& work, const char* what)
{
    std::atomic<bool> finished{false};
    std::thread thread([&] {
        work();
        finished = true;
    });
    waitBounded([&] { return finished.load(); }, what);
    thread.join();
}

// The next letter, taken on a thread of its own: there must be one.
Mailbox::Letter take(Mailbox& mailbox)
{
    Mailbox::Letter letter;
    runBounded([&] { letter = mailbox.next(); }, "no letter for the render thread");
    return letter;
}

// A pipe, for a render thread that also waits on a descriptor of its own
// (its X server's connection): readable once something is written.
class Pipe {
public:
    Pipe()
    {
        if (::pipe(m_fds) != 0)
            qFatal("no pipe");
    }
    ~Pipe()
    {
        ::close(m_fds[0]);
        ::close(m_fds[1]);
    }
    int readEnd() const { return m_fds[0]; }
    void write() const
    {
        const char byte = 1;
        if (::write(m_fds[1], &byte, 1) != 1)
            qFatal("cannot write to the pipe");
    }
    void drain() const
    {
        char byte;
        if (::read(m_fds[0], &byte, 1) != 1)
            qFatal("nothing to read from the pipe");
    }

private:
    int m_fds[2] = {-1, -1};
};

// A render thread that takes letters until Quit, answering releases as a
// renderer does: it lets go first, then answers. With a descriptor (fd >= 0,
// one that is never readable), it waits on that too.
class FakeRenderThread {
public:
    explicit FakeRenderThread(Mailbox& mailbox, std::chrono::microseconds releaseWork = 0us, int fd = -1)
        : m_mailbox(mailbox)
        , m_releaseWork(releaseWork)
        , m_fd(fd)
        , m_thread([this] { run(); })
    {
    }
    ~FakeRenderThread() { finish(); }

    // Bounded: the thread has taken its Quit letter and ended.
    void finish()
    {
        if (!m_thread.joinable())
            return;
        m_mailbox.quit();
        waitBounded([this] { return m_ended.load(); }, "the render thread does not end after quit");
        m_thread.join();
    }

    std::atomic<int> lastValue{0};
    std::atomic<int> letGoOf{0};
    std::atomic<int> updates{0};
    // Render thread only until finish().
    std::vector<int> released;
    int updatesNamingAReleasedWindow = 0;
    int lettersAfterQuit = 0;
    int readables = 0; // Readable letters for a descriptor that never is

private:
    void run()
    {
        std::set<int> gone;
        for (;;) {
            const Mailbox::Letter letter = m_mailbox.next(m_fd);
            if (letter.kind == Kind::Quit)
                break;
            if (letter.kind == Kind::Readable) {
                ++readables;
                continue;
            }
            if (letter.kind == Kind::Release) {
                released.push_back(letter.handle);
                gone.insert(letter.handle);
                if (m_releaseWork > 0us)
                    std::this_thread::sleep_for(m_releaseWork);
                letGoOf = letter.handle;
                m_mailbox.released();
                continue;
            }
            ++updates;
            if (gone.count(letter.state.window))
                ++updatesNamingAReleasedWindow;
            lastValue = letter.state.value;
        }
        m_mailbox.close();
        m_ended = true;
    }

    Mailbox& m_mailbox;
    std::chrono::microseconds m_releaseWork;
    int m_fd;
    std::atomic<bool> m_ended{false};
    std::thread m_thread;
};
} // namespace

class TestRenderMailbox : public QObject {
    Q_OBJECT
    static void waysOfWaiting()
    {
        QTest::addColumn<bool>("onDescriptor");
        QTest::newRow("on the mailbox alone") << false;
        QTest::newRow("on the mailbox and a descriptor") << true;
    }
private slots:
    void requestsCoalesce_data()
    {
        QTest::addColumn<QList<int>>("posts"); // 0: the engine's wake, 1: a change, 2: a change to show again
        QTest::addColumn<bool>("redraw");
        QTest::newRow("engine only") << QList<int>{0, 0, 0, 0} << false;
        QTest::newRow("changes only") << QList<int>{1, 1, 1} << false;
        QTest::newRow("one redraw among wakes") << QList<int>{0, 0, 2, 0, 1, 0} << true;
        QTest::newRow("redraw first") << QList<int>{2, 1, 0} << true;
    }
    void requestsCoalesce()
    {
        QFETCH(QList<int>, posts);
        QFETCH(bool, redraw);
        Mailbox mailbox;
        int value = 0;
        int changes = 0;
        for (int post : posts) {
            if (post == 0) {
                mailbox.wake();
                continue;
            }
            ++changes;
            mailbox.post([v = ++value](Target& t) { t.value = v; ++t.changes; }, post == 2);
        }
        Mailbox::Letter letter = take(mailbox);
        QCOMPARE(letter.kind, Kind::Update);
        QCOMPARE(letter.state.value, value);
        QCOMPARE(letter.state.changes, changes);
        QCOMPARE(letter.redraw, redraw);
        // Nothing more waits for the render thread: its next letter is the
        // next post's (the pause only gives a wrong letter time to show).
        std::atomic<bool> taken{false};
        Mailbox::Letter after;
        std::thread render([&] {
            after = mailbox.next();
            taken = true;
        });
        std::this_thread::sleep_for(20ms);
        mailbox.post([](Target& t) { t.value = -1; }, false);
        waitBounded([&] { return taken.load(); }, "the render thread missed a post");
        render.join();
        QCOMPARE(after.state.value, -1);
        QVERIFY(!after.redraw);
        // A request after quit is not drawn: the render thread is ending.
        mailbox.wake();
        mailbox.quit();
        QCOMPARE(take(mailbox).kind, Kind::Quit);
        // Quit stays: a render thread that asks again is told again.
        QCOMPARE(take(mailbox).kind, Kind::Quit);
    }

    void aRedrawIsTakenOnce()
    {
        Mailbox mailbox;
        mailbox.post([](Target& t) { t.value = 1; }, true);
        QVERIFY(take(mailbox).redraw);
        mailbox.wake();
        const Mailbox::Letter letter = take(mailbox);
        QCOMPARE(letter.kind, Kind::Update);
        QVERIFY(!letter.redraw);
        QCOMPARE(letter.state.value, 1);
    }

    void nothingIsLostBetweenThreads_data() { waysOfWaiting(); }
    void nothingIsLostBetweenThreads()
    {
        QFETCH(bool, onDescriptor);
        Pipe pipe;
        const int fd = onDescriptor ? pipe.readEnd() : -1;
        // Three threads post at once, as the engine's and the window's do;
        // the render thread must end up with the last state.
        Mailbox mailbox;
        FakeRenderThread render(mailbox, 0us, fd);
        constexpr int perThread = 20000;
        std::atomic<int> next{0};
        auto poster = [&] {
            for (int i = 0; i < perThread; ++i) {
                if (i % 3 == 0) {
                    mailbox.wake();
                    continue;
                }
                // The value grows with every change, so that the last change holds the largest.
                mailbox.post([&](Target& t) { t.value = ++next; }, i % 7 == 0);
            }
        };
        runBounded([&] {
            std::thread a(poster), b(poster), c(poster);
            a.join();
            b.join();
            c.join();
        }, "posting");
        const int last = next.load();
        waitBounded([&] { return render.lastValue.load() == last; }, "the render thread missed the last change");
        render.finish();
        QVERIFY(render.updates.load() >= 1);
        QVERIFY(render.updates.load() <= 3 * perThread);
    }

    void aReleaseIsAnsweredOnceTheRenderThreadLetGo_data() { waysOfWaiting(); }
    void aReleaseIsAnsweredOnceTheRenderThreadLetGo()
    {
        QFETCH(bool, onDescriptor);
        Pipe pipe;
        const int fd = onDescriptor ? pipe.readEnd() : -1;
        Mailbox mailbox;
        // The render thread takes its time to let go: an answer given before
        // it did would be seen here.
        FakeRenderThread render(mailbox, 200us, fd);
        std::atomic<bool> flooding{true};
        std::thread engine([&] {
            while (flooding)
                mailbox.wake();
        });
        constexpr int windows = 300;
        runBounded([&] {
            for (int window = 1; window <= windows; ++window) {
                mailbox.post([window](Target& t) { t.window = window; }, true);
                mailbox.release(window, [window](Target& t) {
                    if (t.window == window)
                        t.window = 0;
                });
                if (render.letGoOf.load() != window)
                    qFatal("release of %d returned before the render thread let go", window);
            }
        }, "releases while the engine floods the render thread");
        flooding = false;
        engine.join();
        render.finish();
        std::vector<int> expected(windows);
        for (int i = 0; i < windows; ++i)
            expected[size_t(i)] = i + 1;
        QCOMPARE(render.released, expected);
        QCOMPARE(render.updatesNamingAReleasedWindow, 0);
    }

    void quitWakesAWaitingRenderThread_data() { waysOfWaiting(); }
    void quitWakesAWaitingRenderThread()
    {
        QFETCH(bool, onDescriptor);
        Pipe pipe;
        const int fd = onDescriptor ? pipe.readEnd() : -1;
        Mailbox mailbox;
        FakeRenderThread render(mailbox, 0us, fd);
        mailbox.post([](Target& t) { t.value = 7; }, false);
        waitBounded([&] { return render.lastValue.load() == 7; }, "the render thread took nothing");
        // Now it waits for more; quit alone must end it.
        render.finish();
        QCOMPARE(render.updates.load(), 1);
        QCOMPARE(render.readables, 0);
    }

    void aReadableDescriptorComesAfterLetters()
    {
        // The render thread waits on its X connection too: readable, with no
        // letter, it hears of that; letters waiting come first; a letter
        // posted while it waits wakes it.
        Mailbox mailbox;
        Pipe pipe;
        pipe.write();
        mailbox.post([](Target& t) { t.value = 3; }, false);
        Mailbox::Letter letter;
        runBounded([&] { letter = mailbox.next(pipe.readEnd()); }, "a letter while the descriptor is readable");
        QCOMPARE(letter.kind, Kind::Update);
        QCOMPARE(letter.state.value, 3);
        runBounded([&] { letter = mailbox.next(pipe.readEnd()); }, "a readable descriptor");
        QCOMPARE(letter.kind, Kind::Readable);
        pipe.drain();

        std::atomic<bool> waiting{false};
        std::thread poster([&] {
            waitBounded([&] { return waiting.load(); }, "the render thread did not wait");
            std::this_thread::sleep_for(20ms);
            mailbox.post([](Target& t) { t.value = 4; }, true);
        });
        runBounded([&] {
            waiting = true;
            letter = mailbox.next(pipe.readEnd());
        }, "a post to a render thread waiting on its descriptor");
        poster.join();
        QCOMPARE(letter.kind, Kind::Update);
        QCOMPARE(letter.state.value, 4);
        QVERIFY(letter.redraw);

        std::thread writer([&] {
            std::this_thread::sleep_for(20ms);
            pipe.write();
        });
        runBounded([&] { letter = mailbox.next(pipe.readEnd()); }, "the descriptor becoming readable");
        writer.join();
        QCOMPARE(letter.kind, Kind::Readable);
    }

    void aReleaseAskedBeforeQuitIsStillAnswered()
    {
        Mailbox mailbox;
        std::atomic<bool> asked{false};
        std::atomic<bool> answered{false};
        std::thread window([&] {
            // The change runs under the mailbox's lock, as the release is asked.
            mailbox.release(4, [&](Target&) { asked = true; });
            answered = true;
        });
        waitBounded([&] { return asked.load(); }, "the release was not asked");
        mailbox.quit();
        std::vector<Kind> letters;
        runBounded([&] {
            for (;;) {
                const Mailbox::Letter letter = mailbox.next();
                letters.push_back(letter.kind);
                if (letter.kind == Kind::Release)
                    mailbox.released();
                if (letter.kind == Kind::Quit)
                    break;
            }
            mailbox.close();
        }, "a render thread that handles a release and quit");
        waitBounded([&] { return answered.load(); }, "the release was not answered");
        window.join();
        QCOMPARE(letters, (std::vector<Kind>{Kind::Release, Kind::Quit}));
    }

    void aRenderThreadThatIsGoneAnswersNothingAndHoldsNoOne_data()
    {
        QTest::addColumn<bool>("failedToStart");
        QTest::newRow("ended") << false;
        QTest::newRow("failed to start") << true;
    }
    void aRenderThreadThatIsGoneAnswersNothingAndHoldsNoOne()
    {
        QFETCH(bool, failedToStart);
        Mailbox mailbox;
        if (failedToStart) {
            runBounded([&] { mailbox.started(false); }, "start");
            QVERIFY(!mailbox.waitStarted());
        } else {
            runBounded([&] { mailbox.started(true); }, "start");
            QVERIFY(mailbox.waitStarted());
            FakeRenderThread render(mailbox);
            render.finish();
        }
        int changed = 0;
        runBounded([&] { mailbox.release(9, [&](Target&) { ++changed; }); }, "a release with nobody to answer it");
        QCOMPARE(changed, 1);
    }

    void theStartAnswerIsNotLost_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("answerFirst");
        QTest::newRow("ready, answered before the wait") << true << true;
        QTest::newRow("ready, answered during the wait") << true << false;
        QTest::newRow("failed, answered during the wait") << false << false;
    }
    void theStartAnswerIsNotLost()
    {
        QFETCH(bool, ok);
        QFETCH(bool, answerFirst);
        Mailbox mailbox;
        if (answerFirst)
            mailbox.started(ok);
        std::thread render;
        if (!answerFirst)
            render = std::thread([&] {
                std::this_thread::sleep_for(5ms);
                mailbox.started(ok);
            });
        bool answer = !ok;
        runBounded([&] { answer = mailbox.waitStarted(); }, "waiting for the render thread's start");
        if (render.joinable())
            render.join();
        QCOMPARE(answer, ok);
    }
};

QTEST_GUILESS_MAIN(TestRenderMailbox)
#include "test_rendermailbox.moc"
