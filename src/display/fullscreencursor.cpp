/*
 * Blanks a window's mouse cursor after a spell of play without mouse movement. SetPlaying and the
 * window's show and hide events lead to update, which starts the single-shot timer once play and
 * visibility hold together, and stops it and restores the cursor when either ends. A mouse move
 * restores the cursor and restarts the wait.
 */
#include "display/fullscreencursor.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

FullScreenCursor::FullScreenCursor(QWidget* window, int hideAfterMs) : QObject(window), window_(window)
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

void FullScreenCursor::SetPlaying(bool playing)
{
    playing_ = playing;
    update();
}

void FullScreenCursor::update()
{
    const bool active = playing_ && window_->isVisible();
    // Repeated news of the same state must not restart the countdown, or the cursor might never
    // hide.
    if (active == active_)
        return;
    active_ = active;
    if (active) {
        // Every mouse move reaches the window handle, tracked or not.
        if (QWindow* handle = window_->windowHandle(); handle && handle != watchedHandle_) {
            handle->installEventFilter(this);
            watchedHandle_ = handle;
        }
        hideTimer_.start();
    } else {
        hideTimer_.stop();
        showCursor();
    }
}

void FullScreenCursor::showCursor()
{
    if (!cursorHidden_)
        return;
    cursorHidden_ = false;
    window_->unsetCursor();
}

bool FullScreenCursor::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the window handles the event, so the check waits for the event loop.
    if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        QTimer::singleShot(0, this, [this] { update(); });
    else if (watched == watchedHandle_ && event->type() == QEvent::MouseMove && active_) {
        showCursor();
        hideTimer_.start();
    }
    return QObject::eventFilter(watched, event);
}
