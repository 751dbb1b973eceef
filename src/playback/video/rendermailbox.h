#pragma once
// The handshake between a render thread and the threads that ask it for
// pictures: the window's thread, which aims it at a window and has it let go
// of one, and the engine's, which tells it a new picture is due.
//
// State is what the render thread draws by (its target, sizes); it is only
// reached through the mailbox, under its lock. Requests to draw coalesce:
// however many arrive while the render thread is busy, it wakes once and
// takes the newest state. A request to let go of something (a window about
// to be destroyed) is answered by the render thread between two pictures,
// and its sender waits for that answer, at most for one picture.
//
// A render thread that also takes answers from a connection of its own (its
// X server's) waits on that connection's descriptor and the mailbox at once.
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

template <typename State, typename Handle>
class RenderMailbox {
public:
    RenderMailbox() = default;
    ~RenderMailbox()
    {
        if (m_wakeFd >= 0)
            ::close(m_wakeFd);
    }
    RenderMailbox(const RenderMailbox&) = delete;
    RenderMailbox& operator=(const RenderMailbox&) = delete;

    struct Letter {
        // Readable: nothing was posted, but the descriptor given to next() can be read.
        enum class Kind { Update, Release, Quit, Readable };
        Kind kind = Kind::Quit;
        State state{};       // Update: as last posted
        bool redraw = false; // Update: show the current picture again, even without a new one
        Handle handle{};     // Release: what to let go of
    };

    // Any thread: changes the state (change(State&) runs under the lock) and
    // wakes the render thread. redraw: the picture must be shown again even
    // if the engine has no new one (a paused movie moved to another place).
    template <typename Change>
    void post(Change&& change, bool redraw)
    {
        {
            std::lock_guard lock(m_mutex);
            change(m_state);
            m_update = true;
            m_redraw = m_redraw || redraw;
            wakeRenderThread();
        }
    }
    // Any thread, the engine's callback too: a new picture may be due.
    void wake()
    {
        post([](State&) {}, false);
    }

    // One thread at a time, never the render thread: changes the state (so
    // that handle is no longer aimed at), then returns once the render
    // thread has let go of handle, or has ended.
    template <typename Change>
    void release(const Handle& handle, Change&& change)
    {
        std::unique_lock lock(m_mutex);
        change(m_state);
        m_release = handle;
        const std::uint64_t asked = ++m_releasesAsked;
        wakeRenderThread();
        m_toSender.wait(lock, [&] { return m_releasesAnswered >= asked || m_closed; });
    }

    // Any thread: the render thread is to end; it gets a Quit letter once
    // any release asked before has been handed to it.
    void quit()
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        wakeRenderThread();
    }

    // The render thread: waits for the next thing to do; with a descriptor
    // (fd >= 0), also until fd can be read. Letters come first.
    Letter next(int fd = -1)
    {
        std::unique_lock lock(m_mutex);
        while (!letterWaiting()) {
            if (fd < 0) {
                m_toRender.wait(lock, [this] { return letterWaiting(); });
                break;
            }
            if (!waitForEither(lock, fd))
                return Letter{Letter::Kind::Readable};
        }
        Letter letter;
        if (releasePending()) {
            letter.kind = Letter::Kind::Release;
            letter.handle = m_release;
            m_releasesTaken = m_releasesAsked;
        } else if (m_quit) {
            letter.kind = Letter::Kind::Quit;
        } else {
            letter.kind = Letter::Kind::Update;
            letter.state = m_state;
            letter.redraw = m_redraw;
            m_update = false;
            m_redraw = false;
        }
        return letter;
    }
    // The render thread, after a Release letter: it no longer uses the handle.
    void released()
    {
        {
            std::lock_guard lock(m_mutex);
            m_releasesAnswered = m_releasesTaken;
        }
        m_toSender.notify_all();
    }

    // The render thread, once: whether it can draw. When it cannot, it ends,
    // and nothing waits for it any more.
    void started(bool ok)
    {
        {
            std::lock_guard lock(m_mutex);
            m_start = ok ? Start::Ready : Start::Failed;
            m_closed = m_closed || !ok;
        }
        m_toSender.notify_all();
    }
    // Waits for started; true when the render thread can draw.
    bool waitStarted()
    {
        std::unique_lock lock(m_mutex);
        m_toSender.wait(lock, [this] { return m_start != Start::Pending; });
        return m_start == Start::Ready;
    }

    // The render thread, as it ends: releases asked from now on return at once.
    void close()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_toSender.notify_all();
    }

private:
    bool releasePending() const { return m_releasesTaken != m_releasesAsked; }
    bool letterWaiting() const { return m_quit || m_update || releasePending(); }

    // Under the lock.
    void wakeRenderThread()
    {
        m_toRender.notify_all();
        if (m_polling) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
        }
    }

    // Called with the lock held and no letter waiting; waits without it until
    // a letter is posted or fd can be read. False: fd can be read, no letter came.
    bool waitForEither(std::unique_lock<std::mutex>& lock, int fd)
    {
        if (m_wakeFd < 0)
            m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wakeFd < 0) {
            // No descriptor to be woken by: looks at fd now and then instead.
            m_toRender.wait_for(lock, std::chrono::milliseconds(5));
            pollfd readable{fd, POLLIN, 0};
            return letterWaiting() || ::poll(&readable, 1, 0) == 0;
        }
        m_polling = true;
        lock.unlock();
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {fd, POLLIN, 0}};
        while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
        }
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(m_wakeFd, &count, sizeof count);
        lock.lock();
        m_polling = false;
        return letterWaiting() || fds[1].revents == 0;
    }

    enum class Start { Pending, Ready, Failed };

    std::mutex m_mutex;
    std::condition_variable m_toRender; // the render thread waits on it
    std::condition_variable m_toSender; // the threads that wait for an answer
    State m_state{};
    bool m_update = false;
    bool m_redraw = false;
    bool m_quit = false;
    bool m_closed = false;
    Start m_start = Start::Pending;
    Handle m_release{};
    std::uint64_t m_releasesAsked = 0;
    std::uint64_t m_releasesTaken = 0;
    std::uint64_t m_releasesAnswered = 0;
    int m_wakeFd = -1;      // wakes a render thread waiting in poll()
    bool m_polling = false; // the render thread waits in poll()
};
