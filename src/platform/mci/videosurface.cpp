/*
 * Shows a device's video by one of two paths: a child OpenGL view that blits a shared texture, or
 * a CPU image painted by the widget itself. A device hands over a picture with showTexture or
 * showFrame, which record it with its owner and rectangle; the drawing happens later, from those
 * stored values. clearFrame acts only for the owner whose picture is showing.
 */
#include "platform/mci/videosurface.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLTextureBlitter>
#include <QOpenGLWidget>
#include <QPainter>

// Draws one texture of the shared context stretched to a rectangle, black
// around it.
class VideoGlView : public QOpenGLWidget {
public:
    explicit VideoGlView(QWidget* parent) : QOpenGLWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    ~VideoGlView() override
    {
        // The blitter's GL objects can be freed only with this view's context current. When it was
        // never created there is nothing to free and the context is left alone.
        if (m_blitter.isCreated()) {
            makeCurrent();
            m_blitter.destroy();
            doneCurrent();
        }
    }

    void setTexture(unsigned texture, const QSize& size, const QRect& destination)
    {
        m_texture = texture;
        m_size = size;
        m_destination = destination;
        update();
    }

protected:
    void paintGL() override
    {
        QOpenGLFunctions* gl = context()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        // Returning here leaves the view black, which is how a texture of 0 with an empty
        // rectangle clears the picture.
        if (!m_texture || !m_destination.isValid())
            return;
        if (!m_blitter.isCreated() && !m_blitter.create())
            return;
        // Widget coordinates are logical, while the framebuffer counts device pixels. At a ratio
        // of 2, a destination at (10, 20) of 100 × 50 becomes (20, 40) of 200 × 100.
        const qreal dpr = devicePixelRatioF();
        const QRect viewport(QPoint(0, 0), size() * dpr);
        const QRect target(m_destination.topLeft() * dpr, m_destination.size() * dpr);
        gl->glViewport(0, 0, viewport.width(), viewport.height());
        m_blitter.bind();
        m_blitter.blit(m_texture, QOpenGLTextureBlitter::targetTransform(target, viewport),
                       QOpenGLTextureBlitter::OriginBottomLeft);
        m_blitter.release();
    }

private:
    QOpenGLTextureBlitter m_blitter;
    unsigned m_texture = 0;
    QSize m_size;
    QRect m_destination;
};

bool VideoSurface::openGlPath()
{
    // The lambda runs on the first call only, so later changes of the environment variable have no
    // effect. Having a shared context is not enough: a trial context must also be created and
    // become current on an offscreen surface.
    static const bool available = [] {
        if (qgetenv("MERLO_VIDEO_RENDER") == "software")
            return false;
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            return false;
        QOpenGLContext* shared = QOpenGLContext::globalShareContext();
        if (!shared)
            return false;
        QOpenGLContext probe;
        probe.setShareContext(shared);
        if (!probe.create())
            return false;
        QOffscreenSurface surface;
        surface.setFormat(probe.format());
        surface.create();
        const bool ok = probe.makeCurrent(&surface);
        probe.doneCurrent();
        return ok;
    }();
    return available;
}

VideoSurface::VideoSurface(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    // Made at once, before the window shows: adding GL to a shown window
    // makes it flicker.
    if (openGlPath()) {
        m_glView = new VideoGlView(this);
        m_glView->setGeometry(rect());
    }
}

VideoSurface::~VideoSurface() = default;

void VideoSurface::showFrame(const void* owner, const QImage& frame, const QRect& destination)
{
    m_owner = owner;
    m_frame = frame;
    m_destination = destination;
    update();
    emit frameShown();
}

void VideoSurface::showTexture(const void* owner, unsigned texture, const QSize& size, const QRect& destination)
{
    m_owner = owner;
    m_frame = QImage();
    m_destination = destination;
    if (m_glView)
        m_glView->setTexture(texture, size, destination);
    emit frameShown();
}

void VideoSurface::clearFrame(const void* owner)
{
    // The pointer is only compared, never followed. If device B has shown a picture after device
    // A, a late clear from A ends here and B's picture stays.
    if (owner != m_owner)
        return;
    m_owner = nullptr;
    m_frame = QImage();
    m_destination = QRect();
    if (m_glView)
        m_glView->setTexture(0, QSize(), QRect());
    update();
}

QImage VideoSurface::frame() const
{
    if (m_glView && m_owner)
        return m_glView->grabFramebuffer().copy(m_destination);
    return m_frame;
}

void VideoSurface::resizeEvent(QResizeEvent* event)
{
    // No layout manages the GL view, so it has to follow the surface's size here. The destination
    // is left as it was set.
    if (m_glView)
        m_glView->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void VideoSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_frame.isNull() && m_destination.isValid())
        painter.drawImage(m_destination, m_frame); // stretched, aspect not kept
}
