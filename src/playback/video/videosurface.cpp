#include "playback/video/videosurface.h"

#include <QExposeEvent>
#include <QMetaMethod>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

// The native window a renderer draws into from its own thread. Input goes
// through it to the surface below, so that clicks on the picture reach the
// windows' handlers.
class VideoWindow : public QWindow {
public:
    explicit VideoWindow(VideoSurface* surface) : m_surface(surface)
    {
        setSurfaceType(VideoSurface::openGlPath() ? QSurface::OpenGLSurface : QSurface::RasterSurface);
        setFlag(Qt::WindowTransparentForInput);
    }

protected:
    void exposeEvent(QExposeEvent*) override
    {
        if (isExposed())
            emit m_surface->videoWindowExposed();
    }
    void resizeEvent(QResizeEvent*) override { emit m_surface->videoWindowExposed(); }

private:
    VideoSurface* m_surface;
};

bool VideoSurface::openGlPath()
{
    static const bool available = [] {
        if (qgetenv("MERLO_VIDEO_RENDER") == "software")
            return false;
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
            return false;
        // The engine draws on a thread of its own; where the platform cannot
        // do that the pictures are drawn on the CPU.
        return QOpenGLContext::supportsThreadedOpenGL();
    }();
    return available;
}

QOffscreenSurface* VideoSurface::offscreenSurface()
{
    static QOffscreenSurface* surface = [] {
        auto* s = new QOffscreenSurface(nullptr, QCoreApplication::instance());
        s->setFormat(QSurfaceFormat::defaultFormat());
        s->create();
        return s;
    }();
    return surface->isValid() ? surface : nullptr;
}

VideoSurface::VideoSurface(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    // The OpenGL driver and the video window are made ready while the program
    // waits to open its first movie, rather than while the user waits for
    // its first picture; after the window has shown, which they would delay.
    // A surface in a hidden window (full screen) makes its own when first used.
    constexpr int prepareAfterMs = 200;
    QTimer::singleShot(prepareAfterMs, this, [this] {
        if (!window()->isVisible())
            return;
        if (openGlPath() ? offscreenSurface() != nullptr : QGuiApplication::platformName() == QLatin1String("xcb"))
            videoWindow();
    });
}

VideoSurface::~VideoSurface()
{
    // A renderer still drawing into the video window lets go of it here.
    emit aboutToBeDestroyed();
    if (m_watched)
        --s_watchedSurfaces;
}

std::atomic<int> VideoSurface::s_watchedSurfaces{0};

bool VideoSurface::framesWatched()
{
    return s_watchedSurfaces.load(std::memory_order_relaxed) > 0;
}

void VideoSurface::connectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&VideoSurface::frameShown))
        updateWatched();
}

void VideoSurface::disconnectNotify(const QMetaMethod& signal)
{
    // An invalid signal: all were disconnected at once.
    if (!signal.isValid() || signal == QMetaMethod::fromSignal(&VideoSurface::frameShown))
        updateWatched();
}

void VideoSurface::updateWatched()
{
    const bool watched = isSignalConnected(QMetaMethod::fromSignal(&VideoSurface::frameShown));
    if (watched != m_watched)
        s_watchedSurfaces += watched ? 1 : -1;
    m_watched = watched;
}

bool VideoSurface::usesVideoWindow() const
{
    return m_videoContainer && !m_videoContainer->isHidden();
}

void VideoSurface::showFrame(const void* owner, const QImage& frame, const QRect& destination)
{
    const QRect changed = m_owner != owner || m_destination != destination ? m_destination.united(destination) : destination;
    if (m_videoContainer)
        m_videoContainer->hide();
    m_owner = owner;
    m_frame = frame;
    m_destination = destination;
    // Painted now rather than at the window's next update request: one pass
    // of the event loop less for every frame.
    if (isVisible())
        repaint(changed);
    emit frameShown();
}

quintptr VideoSurface::topLevelNativeWindow() const
{
    const QWindow* top = window()->windowHandle();
    return top && top->handle() ? quintptr(top->winId()) : 0;
}

QWindow* VideoSurface::videoWindow()
{
    if (!m_videoWindow) {
        m_videoWindow = new VideoWindow(this);
        m_videoContainer = QWidget::createWindowContainer(m_videoWindow, this);
        m_videoContainer->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_videoContainer->hide();
        m_videoWindow->create();
        m_videoParent = topLevelNativeWindow();
    }
    return m_videoWindow;
}

void VideoSurface::renewLostVideoWindow()
{
    const quintptr parent = topLevelNativeWindow();
    if (!m_videoWindow || parent == 0 || parent == m_videoParent)
        return;
    // The top-level window was made anew without it: the video window gets
    // a native window inside the new one, once the renderers let go of the old.
    emit videoWindowRenewing();
    m_videoContainer->hide();
    m_videoWindow->destroy();
    m_videoWindow->create();
    m_videoParent = parent;
}

void VideoSurface::showVideoWindow(const void* owner, const QRect& destination)
{
    videoWindow();
    renewLostVideoWindow();
    const bool moved = m_owner != owner || m_destination != destination;
    m_owner = owner;
    m_frame = QImage();
    m_destination = destination;
    m_videoContainer->setGeometry(destination);
    m_videoContainer->show();
    if (moved)
        update();
}

void VideoSurface::videoWindowDrawn(const void* owner)
{
    if (owner == m_owner && usesVideoWindow())
        emit frameShown();
}

void VideoSurface::clearFrame(const void* owner)
{
    if (owner != m_owner)
        return;
    m_owner = nullptr;
    m_frame = QImage();
    m_destination = QRect();
    if (m_videoContainer)
        m_videoContainer->hide();
    update();
}

QImage VideoSurface::frame() const
{
    if (usesVideoWindow() && m_owner) {
        QScreen* screen = m_videoWindow->screen();
        return screen ? screen->grabWindow(m_videoWindow->winId()).toImage() : QImage();
    }
    return m_frame;
}

void VideoSurface::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const bool picture = !m_frame.isNull() && m_destination.isValid();
    // Only the parts the picture leaves free are filled: the picture covers the rest.
    QRegion black = event->region();
    if (picture || usesVideoWindow())
        black -= m_destination;
    for (const QRect& r : black)
        painter.fillRect(r, Qt::black);
    if (picture && event->region().intersects(m_destination))
        painter.drawImage(m_destination, m_frame); // stretched, aspect not kept
}
