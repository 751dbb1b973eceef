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
#include <condition_variable>
#include <cstdint>
#include <mutex>

template <typename State, typename Handle>
class RenderMailbox {
public:
    struct Letter {
        enum class Kind { Update, Release, Quit };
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
        }
        m_toRender.notify_one();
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
        m_toRender.notify_one();
        m_toSender.wait(lock, [&] { return m_releasesAnswered >= asked || m_closed; });
    }

    // Any thread: the render thread is to end; it gets a Quit letter once
    // any release asked before has been handed to it.
    void quit()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_toRender.notify_all();
    }

    // The render thread: waits for the next thing to do.
    Letter next()
    {
        std::unique_lock lock(m_mutex);
        m_toRender.wait(lock, [this] { return m_quit || m_update || releasePending(); });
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
};
