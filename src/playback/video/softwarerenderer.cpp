#include "playback/video/rendermailbox.h"
#include "playback/video/videorenderer.h"
#include "playback/video/videosurface.h"
#include "playback/video/videowindowtarget.h"
#include "playback/video/x11picture.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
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
// thread straight into the surface's native video window, drawn where the X
// server reads them itself when it can; elsewhere they are handed to the
// surface, which paints them.
class SoftwareRenderer final : public VideoRenderer {
public:
    SoftwareRenderer();
    ~SoftwareRenderer() override;
    bool init(mpv_handle* mpv);
    void setTarget(VideoSurface* surface, const QRect& destination, const QSize& videoSize) override;

private:
    struct Target {
        QSize size{idleRenderSide, idleRenderSide};
        qreal dpr = 1;
        bool drawing = false;
        std::uint32_t window = 0; // the X window put into, 0: handed to the surface
        bool exposed = false;
    };
    using Mailbox = RenderMailbox<Target, std::uint32_t>;

    static void onUpdate(void* self);
    void run();
    // Render thread only.
    void update(const Mailbox::Letter& letter);
    QImage picture(const Target& target, bool redraw);
    QImage renderFrame(const QSize& size, qreal dpr, bool shared);
    void takeDrawn(bool read);
    QImage& freeImage(const QSize& size);
    void handOver(QImage image);
    // The window's thread.
    void deliver();

    mpv_handle* m_mpv = nullptr;
    mpv_render_context* m_context = nullptr;
    std::thread m_thread;
    Mailbox m_mailbox;

    // From the render thread to the window's: the newest picture, one
    // delivery in flight at most, so that a busy window's thread gets the
    // newest picture, not a queue of old ones.
    std::mutex m_handOverMutex;
    QImage m_latest;
    bool m_postPending = false;

    // Render thread only.
    std::unique_ptr<X11Picture> m_x11;
    QImage m_last;
    QImage m_pool[poolSize];
    QImage m_spare;

    // The window's thread only.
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
          [this](bool exposed) { m_mailbox.post([exposed](Target& t) { t.exposed = exposed; }, true); },
          [this](QWindow* window) {
              // Waits at most one picture: the render thread answers between pictures.
              const std::uint32_t id = std::uint32_t(window->winId());
              m_mailbox.release(id, [id](Target& t) {
                  if (t.window == id)
                      t.window = 0;
              });
          })
{
}

SoftwareRenderer::~SoftwareRenderer()
{
    reportFrameCounts(m_mpv);
    m_mailbox.quit();
    if (m_thread.joinable())
        m_thread.join();
    if (m_context)
        mpv_render_context_free(m_context);
    if (m_surface)
        m_surface->clearFrame(this);
    // May lie in memory shared with the X server, which goes with m_x11.
    m_last = QImage();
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
    m_mpv = mpv;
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
    static_cast<SoftwareRenderer*>(self)->m_mailbox.wake();
}

void SoftwareRenderer::setTarget(VideoSurface* surface, const QRect& destination, const QSize& videoSize)
{
    Target target;
    target.drawing = surface && destination.width() > 0 && destination.height() > 0;
    if (videoSize.isValid() && !videoSize.isEmpty())
        target.size = videoSize;
    // Drawn at the size the screen shows, in its own pixels, so that nothing
    // scales it a second time.
    target.dpr = surface ? surface->devicePixelRatioF() : 1.0;
    if (target.drawing)
        target.size = QSize(qRound(destination.width() * target.dpr), qRound(destination.height() * target.dpr));
    // A picture too large to draw whole is drawn smaller and stretched by
    // the surface's paint.
    const bool direct = m_direct && target.drawing && target.size.width() <= maxRenderSide
        && target.size.height() <= maxRenderSide;
    target.size = target.size.boundedTo(QSize(maxRenderSide, maxRenderSide));

    if (m_surface && m_surface != surface)
        m_surface->clearFrame(this);
    if (m_direct) {
        QSize pixels;
        if (QWindow* window = m_target.aim(surface, direct ? destination : QRect(), &pixels)) {
            target.window = std::uint32_t(window->winId());
            target.exposed = window->isExposed();
        }
    }
    m_surface = surface;
    m_destination = destination;
    if (target.window)
        m_x11->sendToolkitRequests();
    // A paused movie shows its picture at the new place at once.
    m_mailbox.post([&target](Target& t) { t = target; }, true);
    if (surface && !target.drawing && !m_direct)
        surface->clearFrame(this);
}

void SoftwareRenderer::run()
{
    if (m_x11)
        m_x11->prepare();
    for (;;) {
        // A picture counts as drawn once the X server is done with it. While
        // someone listens, its answers wake this thread; else they are read
        // with the next picture, without a wake-up of their own.
        takeDrawn(false);
        const bool listen = m_x11 && VideoSurface::framesWatched();
        const Mailbox::Letter letter = m_mailbox.next(listen ? m_x11->descriptor() : -1);
        switch (letter.kind) {
        case Mailbox::Letter::Kind::Quit:
            m_mailbox.close();
            return;
        case Mailbox::Letter::Kind::Release:
            if (m_x11)
                m_x11->forget(letter.handle);
            m_mailbox.released();
            break;
        case Mailbox::Letter::Kind::Update:
            update(letter);
            break;
        case Mailbox::Letter::Kind::Readable:
            takeDrawn(true);
            break;
        }
    }
}

void SoftwareRenderer::takeDrawn(bool read)
{
    if (m_x11 && m_x11->takeDrawn(read) > 0)
        m_target.announceDrawn();
}

void SoftwareRenderer::update(const Mailbox::Letter& letter)
{
    Target target = letter.state;
    // A window not on the screen yet is drawn into once it is exposed.
    if (target.window && !target.exposed) {
        target.window = 0;
        target.drawing = false;
    }
    const QImage image = picture(target, letter.redraw);
    if (image.isNull() || !target.drawing)
        return;
    if (target.window) {
        if (m_x11->put(target.window, image))
            m_target.announceDrawn();
        return;
    }
    // Memory shared with the X server stays on this thread.
    handOver(m_x11 && m_x11->shares(image) ? image.copy() : image);
}

// The engine's new picture, or the last one again for a redraw; null when
// there is nothing to show.
QImage SoftwareRenderer::picture(const Target& target, bool redraw)
{
    const uint64_t flags = mpv_render_context_update(m_context);
    if (flags & MPV_RENDER_UPDATE_FRAME) {
        m_last = renderFrame(target.size, target.dpr, target.window != 0);
        return m_last;
    }
    if (!redraw || m_last.isNull())
        return QImage();
    // The engine draws an old frame again only as black: scale the last
    // picture instead (a paused movie moved to another place).
    QImage image = m_last.size() == target.size
        ? m_last
        : m_last.scaled(target.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(target.dpr);
    m_last = image;
    return image;
}

void SoftwareRenderer::handOver(QImage image)
{
    bool post = false;
    {
        std::lock_guard lock(m_handOverMutex);
        m_latest = std::move(image);
        post = !m_postPending;
        m_postPending = true;
    }
    if (post)
        QMetaObject::invokeMethod(&m_bridge, [this] { deliver(); }, Qt::QueuedConnection);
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

QImage SoftwareRenderer::renderFrame(const QSize& size, qreal dpr, bool shared)
{
    // Drawn into while only this thread holds it, so that nothing is copied:
    // for a window, straight into memory the X server reads.
    QImage sharedImage = shared ? m_x11->buffer(size) : QImage();
    QImage& image = sharedImage.isNull() ? freeImage(size) : sharedImage;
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
    {
        std::lock_guard lock(m_handOverMutex);
        image = std::move(m_latest);
        m_latest = QImage();
        m_postPending = false;
    }
    // The destination is this thread's own: a surface given no room gets no picture.
    const bool drawing = m_destination.width() > 0 && m_destination.height() > 0;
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
