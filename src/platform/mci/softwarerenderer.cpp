#include "platform/mci/videorenderer.h"
#include "platform/mci/videosurface.h"
#include "platform/mci/videowindowtarget.h"
#include "platform/mci/x11picture.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace {
// Larger destinations are drawn at this size and stretched by the surface:
// a 200% window of a big movie must not cost gigabytes.
constexpr int maxRenderSide = 4096;
// Without a visible destination frames are still rendered, at the movie's
// natural size (kept to show at once when a surface comes), because the
// engine holds playback until each frame has been taken.
constexpr int idleRenderSide = 16;
// Pictures in flight at most: one painted, one handed over, one being drawn.
constexpr int poolSize = 3;
// QImage::Format_RGB32 as bytes in memory.
constexpr const char* pixelFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "bgr0" : "0rgb";

// Draws on the CPU on a thread of its own. On X11 the pictures go from that
// thread straight into the surface's native video window; elsewhere they are
// handed to the surface, which paints them.
class SoftwareRenderer final : public VideoRenderer {
public:
    SoftwareRenderer();
    ~SoftwareRenderer() override;
    bool init(mpv_handle* mpv);
    void setTarget(VideoSurface* surface, const QRect& destination, const QSize& videoSize) override;

private:
    static void onUpdate(void* self);
    void run();
    void deliver();
    QImage renderFrame(const QSize& size, qreal dpr);
    QImage& freeImage(const QSize& size);
    void releaseWindow(QWindow* window);

    mpv_render_context* m_context = nullptr;
    std::thread m_thread;

    // Shared with the render thread.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    bool m_updatePending = false;
    bool m_redraw = false;
    bool m_drawing = false;
    QSize m_size;
    qreal m_dpr = 1;
    QImage m_latest;
    bool m_postPending = false;
    std::uint32_t m_window = 0;   // the X window put into, 0: handed to the surface
    bool m_exposed = false;
    std::uint32_t m_release = 0;  // a window to let go of, answered by m_released
    bool m_released = false;
    std::condition_variable m_answer;

    // Render thread only.
    std::unique_ptr<X11Picture> m_x11;
    QImage m_last;
    QImage m_pool[poolSize];
    QImage m_spare;

    // UI thread only.
    QObject m_bridge;
    QPointer<VideoSurface> m_surface;
    QRect m_destination;
    bool m_direct = false;
    VideoWindowTarget m_target;
};

SoftwareRenderer::SoftwareRenderer()
    : m_x11(X11Picture::create())
    , m_direct(m_x11 != nullptr)
    , m_target(
          this,
          [this](bool exposed) {
              {
                  std::lock_guard lock(m_mutex);
                  m_exposed = exposed;
                  m_redraw = true;
                  m_updatePending = true;
              }
              m_wake.notify_one();
          },
          [this](QWindow* window) { releaseWindow(window); })
{
}

void SoftwareRenderer::releaseWindow(QWindow* window)
{
    // Waits at most one picture: the render thread answers between pictures.
    std::unique_lock lock(m_mutex);
    const std::uint32_t id = std::uint32_t(window->winId());
    if (m_window == id)
        m_window = 0;
    m_release = id;
    m_released = false;
    m_wake.notify_one();
    m_answer.wait(lock, [this] { return m_released || m_quit; });
    m_release = 0;
}

SoftwareRenderer::~SoftwareRenderer()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (m_context)
        mpv_render_context_free(m_context);
    if (m_surface)
        m_surface->clearFrame(this);
    m_x11.reset();
}

bool SoftwareRenderer::init(mpv_handle* mpv)
{
    // Converting and scaling every picture on the CPU is most of this path's
    // cost: the fast scaler of the engine's own converter does it for about
    // half of what its default one takes. Pictures are handed over when they
    // are due, so that drawing one never waits, and a window uncovered
    // meanwhile is drawn again at once.
    for (const auto& [name, value] : {std::pair{"sws-allow-zimg", "no"}, std::pair{"sws-scaler", "fast-bilinear"},
                                      std::pair{"sws-fast", "yes"}, std::pair{"video-timing-offset", "0"}})
        mpv_set_property_string(mpv, name, value);
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&m_context, mpv, params) < 0) {
        m_context = nullptr;
        return false;
    }
    m_size = QSize(idleRenderSide, idleRenderSide);
    m_thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "merlo/render");
        run();
    });
    mpv_render_context_set_update_callback(m_context, &SoftwareRenderer::onUpdate, this);
    return true;
}

void SoftwareRenderer::onUpdate(void* self)
{
    // Called on an engine thread; must not call back into the engine.
    auto* r = static_cast<SoftwareRenderer*>(self);
    {
        std::lock_guard lock(r->m_mutex);
        r->m_updatePending = true;
    }
    r->m_wake.notify_one();
}

void SoftwareRenderer::setTarget(VideoSurface* surface, const QRect& destination, const QSize& videoSize)
{
    const bool drawing = surface && destination.width() > 0 && destination.height() > 0;
    QSize size = videoSize.isValid() && !videoSize.isEmpty() ? videoSize : QSize(idleRenderSide, idleRenderSide);
    // Drawn at the size the screen shows, in its own pixels, so that nothing
    // scales it a second time.
    const qreal dpr = surface ? surface->devicePixelRatioF() : 1.0;
    if (drawing)
        size = QSize(qRound(destination.width() * dpr), qRound(destination.height() * dpr));
    // A picture too large to draw whole is drawn smaller and stretched by
    // the surface's paint.
    const bool direct = m_direct && drawing && size.width() <= maxRenderSide && size.height() <= maxRenderSide;
    size = size.boundedTo(QSize(maxRenderSide, maxRenderSide));

    if (m_surface && m_surface != surface)
        m_surface->clearFrame(this);
    QWindow* window = nullptr;
    if (m_direct) {
        QSize pixels;
        window = m_target.aim(surface, direct ? destination : QRect(), &pixels);
    }
    m_surface = surface;
    m_destination = destination;
    {
        std::lock_guard lock(m_mutex);
        const std::uint32_t id = window ? std::uint32_t(window->winId()) : 0;
        m_window = id;
        m_exposed = window && window->isExposed();
        m_drawing = drawing;
        m_size = size;
        m_dpr = dpr;
        m_redraw = true; // a paused movie shows its picture at the new place at once
        m_updatePending = true;
    }
    m_wake.notify_one();
    if (surface && !drawing && !m_direct)
        surface->clearFrame(this);
}

void SoftwareRenderer::run()
{
    for (;;) {
        QSize size;
        qreal dpr = 1;
        bool redraw = false;
        bool drawing = false;
        std::uint32_t window = 0;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || m_updatePending || (m_release && !m_released); });
            if (m_release && !m_released) {
                if (m_x11)
                    m_x11->forget(m_release);
                m_released = true;
                m_answer.notify_all();
                continue;
            }
            if (m_quit)
                return;
            m_updatePending = false;
            redraw = m_redraw;
            m_redraw = false;
            size = m_size;
            dpr = m_dpr;
            drawing = m_drawing;
            if (m_window && m_exposed) {
                window = m_window;
            } else if (m_window) {
                drawing = false; // not on the screen yet: drawn when exposed
            }
        }
        const uint64_t flags = mpv_render_context_update(m_context);
        const bool newFrame = flags & MPV_RENDER_UPDATE_FRAME;
        if (!newFrame && !redraw)
            continue;
        QImage image;
        if (newFrame) {
            image = renderFrame(size, dpr);
            m_last = image;
        } else if (!m_last.isNull()) {
            // The engine draws an old frame again only as black: scale the
            // last picture instead (a paused movie moved to another place).
            image = m_last.size() == size ? m_last : m_last.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            image.setDevicePixelRatio(dpr);
            m_last = image;
        }
        if (image.isNull() || !drawing)
            continue;
        if (window) {
            m_x11->put(window, image);
            m_target.announceDrawn();
            continue;
        }

        bool post = false;
        {
            std::lock_guard lock(m_mutex);
            m_latest = std::move(image);
            // One delivery in flight at most: a busy UI thread gets the newest
            // picture, not a queue of old ones.
            post = !m_postPending;
            m_postPending = true;
        }
        if (post)
            QMetaObject::invokeMethod(&m_bridge, [this] { deliver(); }, Qt::QueuedConnection);
    }
}

// An image whose lines and first pixel lie on 64-byte boundaries: the engine
// draws straight into such memory, and into any other through a copy of the
// whole picture.
QImage alignedImage(const QSize& size)
{
    constexpr qsizetype alignment = 64;
    const qsizetype stride = (qsizetype(size.width()) * 4 + alignment - 1) / alignment * alignment;
    void* data = std::aligned_alloc(alignment, size_t(stride * size.height()));
    if (!data)
        return QImage();
    return QImage(static_cast<uchar*>(data), size.width(), size.height(), stride, QImage::Format_RGB32,
                  [](void* p) { std::free(p); }, data);
}

QImage& SoftwareRenderer::freeImage(const QSize& size)
{
    // Pictures are drawn into a few buffers in turn, one that no other thread
    // holds any more, instead of a new allocation for every frame.
    for (QImage& image : m_pool) {
        if (image.size() == size && image.isDetached())
            return image;
    }
    for (QImage& image : m_pool) {
        if (image.isNull() || image.isDetached()) {
            image = alignedImage(size);
            return image;
        }
    }
    m_spare = alignedImage(size);
    return m_spare;
}

QImage SoftwareRenderer::renderFrame(const QSize& size, qreal dpr)
{
    // Drawn into while only this thread holds it, so that nothing is copied.
    QImage& image = freeImage(size);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(dpr);
    int renderSize[2] = {size.width(), size.height()};
    size_t stride = static_cast<size_t>(image.bytesPerLine());
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, renderSize},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>(pixelFormat)},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_render(m_context, params) < 0)
        return QImage();
    return image;
}

void SoftwareRenderer::deliver()
{
    QImage image;
    bool drawing = false;
    {
        std::lock_guard lock(m_mutex);
        image = std::move(m_latest);
        m_latest = QImage();
        m_postPending = false;
        drawing = m_drawing;
    }
    if (m_surface && drawing && !image.isNull())
        m_surface->showFrame(this, image, m_destination);
}
} // namespace

std::unique_ptr<VideoRenderer> createSoftwareRenderer(mpv_handle* mpv)
{
    auto renderer = std::make_unique<SoftwareRenderer>();
    if (!renderer->init(mpv))
        return nullptr;
    return renderer;
}
