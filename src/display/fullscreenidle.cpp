/*
 * Hides the mouse cursor over a window and holds the screensaver off while a movie plays there.
 * SetPlaying and the window's show and hide events both lead to update, which works out one state,
 * playing and visible, and acts only when it changes. Entering that state starts the hide timer
 * and calls the inhibitor, if one was given; leaving it undoes both. The inhibitor talks to the
 * session bus without waiting, so its cookie may arrive when it is no longer wanted.
 */
#include "display/fullscreenidle.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

// Three members follow one inhibition: wanted_ is what the caller asked for last, pending_ marks a
// call under way, and cookie_ is the number the service gave, needed to end the inhibition.
class FreedesktopScreenSaver : public ScreenSaverInhibitor {
public:
    ~FreedesktopScreenSaver() override { Release(); }

    void Inhibit() override
    {
        wanted_ = true;
        // One inhibition is enough. After Inhibit, Release, Inhibit in quick succession the first
        // call is still pending, and its cookie then serves the last request.
        if (cookie_ || pending_)
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        QDBusMessage call = message("Inhibit");
        call << QStringLiteral("MerloDisc") << QStringLiteral("Playing a movie in full screen");
        pending_ = true;
        // The reply comes through the event loop; a slow or absent service never blocks play.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), &context_);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_, [this](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            pending_ = false;
            const QDBusPendingReply<uint> reply = *w;
            if (reply.isError())
                return;
            cookie_ = reply.value();
            // Release came while the call was under way and had no cookie to send, so the
            // inhibition is ended here.
            if (!wanted_)
                Release();
        });
    }

    void Release() override
    {
        wanted_ = false;
        if (!cookie_)
            return;
        QDBusMessage call = message("UnInhibit");
        call << *cookie_;
        // Forgotten at once, so that a second Release sends nothing.
        cookie_.reset();
        QDBusConnection::sessionBus().send(call);
    }

private:
    static QDBusMessage message(const char* method)
    {
        return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                              QStringLiteral("/org/freedesktop/ScreenSaver"),
                                              QStringLiteral("org.freedesktop.ScreenSaver"), QLatin1String(method));
    }
    // Owns the watchers and is the context of their connections: when it is destroyed, an
    // outstanding reply can no longer call into this object.
    QObject context_;
    std::optional<uint> cookie_;
    bool pending_ = false;
    bool wanted_ = false;
};

} // namespace

std::unique_ptr<ScreenSaverInhibitor> DesktopScreenSaver()
{
    return std::make_unique<FreedesktopScreenSaver>();
}

FullScreenIdle::FullScreenIdle(QWidget* window, std::unique_ptr<ScreenSaverInhibitor> screenSaver, int hideAfterMs)
    : QObject(window), window_(window), screenSaver_(std::move(screenSaver))
{
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(hideAfterMs);
    connect(&hideTimer_, &QTimer::timeout, this, [this] {
        if (!active_ || cursorHidden_)
            return;
        cursorHidden_ = true;
        window_->setCursor(Qt::BlankCursor);
    });
    window_->installEventFilter(this);
}

FullScreenIdle::~FullScreenIdle()
{
    if (active_ && screenSaver_)
        screenSaver_->Release();
}

void FullScreenIdle::SetPlaying(bool playing)
{
    playing_ = playing;
    update();
}

void FullScreenIdle::update()
{
    const bool active = playing_ && window_->isVisible();
    // Repeated calls in the same state must not restart the timer or inhibit twice.
    if (active == active_)
        return;
    active_ = active;
    if (active) {
        // Every mouse move reaches the window handle, tracked or not.
        if (QWindow* handle = window_->windowHandle(); handle && handle != watchedHandle_) {
            handle->installEventFilter(this);
            watchedHandle_ = handle;
        }
        if (screenSaver_)
            screenSaver_->Inhibit();
        hideTimer_.start();
    } else {
        hideTimer_.stop();
        showCursor();
        if (screenSaver_)
            screenSaver_->Release();
    }
}

void FullScreenIdle::showCursor()
{
    if (!cursorHidden_)
        return;
    cursorHidden_ = false;
    window_->unsetCursor();
}

bool FullScreenIdle::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the event before the window does; the zero timer puts the update off until
    // the window has handled it.
    if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        QTimer::singleShot(0, this, [this] { update(); });
    else if (watched == watchedHandle_ && event->type() == QEvent::MouseMove && active_) {
        showCursor();
        // Each move starts the wait anew, so the cursor hides only after a full interval of rest.
        hideTimer_.start();
    }
    return QObject::eventFilter(watched, event);
}
