#pragma once
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QSize>

#include <atomic>
#include <functional>

class QWindow;
class VideoSurface;

// The native video window of a surface, for a renderer that draws into it
// from a thread of its own. Used on the window's thread only: shows the
// window over the destination, reports when it must be drawn again, and has
// the render thread let go of it before its surface is destroyed.
class VideoWindowTarget {
public:
    // exposed(isExposed): the window was uncovered, resized or hidden.
    // release(window): returns once the render thread no longer uses window.
    VideoWindowTarget(const void* owner, std::function<void(bool)> exposed, std::function<void(QWindow*)> release);
    ~VideoWindowTarget();

    // The window to draw into at destination, null when nothing is drawn;
    // pixels is its size in the screen's own pixels.
    QWindow* aim(VideoSurface* surface, const QRect& destination, QSize* pixels);
    // A picture has reached the window (any thread). Pictures drawn while the
    // window's thread is busy are told once; none while nothing listens
    // (VideoSurface::framesWatched).
    void announceDrawn();

private:
    const void* m_owner;
    std::function<void(bool)> m_exposed;
    std::function<void(QWindow*)> m_release;
    QObject m_context;
    QPointer<VideoSurface> m_surface;
    QMetaObject::Connection m_exposure;
    QSet<VideoSurface*> m_known;
    std::atomic<bool> m_telling{false};
};
