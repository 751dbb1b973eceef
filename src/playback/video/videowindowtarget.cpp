/*
 * Ties one renderer to the video window of whichever surface it is aimed at. aim() shows the
 * window and returns it with its size in device pixels, while signals of the surface come back
 * through the exposed and release callbacks. announceDrawn() goes the other way: it posts from the
 * drawing thread to m_context, which passes the news to the surface.
 */
#include "playback/video/videowindowtarget.h"
#include "playback/video/videosurface.h"

#include <QWindow>

VideoWindowTarget::VideoWindowTarget(const void* owner, std::function<void(bool)> exposed,
                                     std::function<void(QWindow*)> release)
    : m_owner(owner)
    , m_exposed(std::move(exposed))
    , m_release(std::move(release))
{
}

VideoWindowTarget::~VideoWindowTarget()
{
    // The other connections made in aim(), and a queued call from announceDrawn(), end with
    // m_context, so none of them outlives this object.
    QObject::disconnect(m_exposure);
    if (m_surface)
        m_surface->clearFrame(m_owner);
}

QWindow* VideoWindowTarget::aim(VideoSurface* surface, const QRect& destination, QSize* pixels)
{
    if (m_surface != surface) {
        QObject::disconnect(m_exposure);
        // The old window stays alive, only hidden: the render thread moves
        // on to the new one with its next picture.
        if (m_surface)
            m_surface->clearFrame(m_owner);
        m_surface = surface;
        if (surface) {
            m_exposure = QObject::connect(surface, &VideoSurface::videoWindowExposed, &m_context, [this] {
                if (m_surface)
                    m_exposed(m_surface->videoWindow()->isExposed());
            });
            // These two connections stay when the target moves to another surface, because the
            // render thread may hold the old window a while longer. m_known keeps a return to the
            // same surface from connecting them twice.
            if (!m_known.contains(surface)) {
                // A window the render thread may still hold is let go of before it goes.
                m_known.insert(surface);
                QObject::connect(surface, &VideoSurface::aboutToBeDestroyed, &m_context, [this, surface] {
                    m_known.remove(surface);
                    if (surface->hasVideoWindow())
                        m_release(surface->videoWindow());
                });
                QObject::connect(surface, &VideoSurface::videoWindowRenewing, &m_context, [this, surface] {
                    if (surface->hasVideoWindow())
                        m_release(surface->videoWindow());
                });
            }
        }
    }
    *pixels = QSize();
    if (!surface || destination.width() <= 0 || destination.height() <= 0) {
        if (surface)
            surface->clearFrame(m_owner);
        return nullptr;
    }
    QWindow* window = surface->videoWindow();
    surface->showVideoWindow(m_owner, destination);
    // A destination of 640x360 at a ratio of 1.5 gives 960x540 pixels.
    const qreal dpr = window->devicePixelRatio();
    *pixels = QSize(qRound(destination.width() * dpr), qRound(destination.height() * dpr));
    return window;
}

void VideoWindowTarget::announceDrawn()
{
    // exchange() returns the earlier value: the first picture queues a call, later ones return
    // here until that call has run.
    if (!VideoSurface::framesWatched() || m_telling.exchange(true))
        return;
    QMetaObject::invokeMethod(&m_context, [this] {
        // Cleared before the surface is told, so that a picture drawn meanwhile queues a call of
        // its own.
        m_telling = false;
        if (m_surface)
            m_surface->videoWindowDrawn(m_owner);
    }, Qt::QueuedConnection);
}
