#pragma once
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// One way of keeping the desktop awake (no screensaver, no blanking, no
// suspend for idleness).
class IdleHoldWay {
public:
    virtual ~IdleHoldWay() = default;
    // Asks for the hold; `done` follows, at once or from the event loop, with
    // true when it holds and false when this way does not answer. A way that
    // goes while a hold stands lets go of it.
    virtual void Hold(std::function<void(bool held)> done) = 0;
    // Ends the hold that Hold reported.
    virtual void LetGo() = 0;
};

// The session's screensaver service (org.freedesktop.ScreenSaver).
std::unique_ptr<IdleHoldWay> ScreenSaverServiceHold();
// The desktop portal's Inhibit, for sandboxed and Wayland sessions.
std::unique_ptr<IdleHoldWay> PortalIdleHold();
// The X server's screensaver extension, suspended; null off X11.
std::unique_ptr<IdleHoldWay> X11ScreenSaverHold();
// The desktop's ways, in the order they are tried.
std::vector<std::unique_ptr<IdleHoldWay>> DesktopIdleHoldWays();

// Keeps the desktop awake while wanted, through the first way that answers.
// Every time it is wanted anew the ways are tried again from the first, as
// a service may have come or gone meanwhile. A hold is let go once it has not
// been wanted for `graceMs`: the player passes through other states for a
// moment while it starts a movie or goes on to the next.
class IdleInhibitor : public QObject {
public:
    static constexpr int DefaultGraceMs = 750;
    explicit IdleInhibitor(std::vector<std::unique_ptr<IdleHoldWay>> ways, QObject* parent = nullptr,
                           int graceMs = DefaultGraceMs);
    ~IdleInhibitor() override;

    void SetWanted(bool wanted);
    // The index of the way that holds now, or -1.
    int HoldingWay() const { return held_; }

private:
    void step();
    void tryWay(int index);
    std::vector<std::unique_ptr<IdleHoldWay>> ways_;
    QTimer grace_;
    bool wanted_ = false;
    bool tried_ = false;     // every way was asked since it was last wanted
    bool pending_ = false;   // a way has not answered yet
    int held_ = -1;
};
