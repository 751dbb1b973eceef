#include "platform/mci/videorenderer.h"
#include "platform/mci/videosurface.h"

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPointer>

#include <atomic>

namespace {
constexpr int maxRenderSide = 4096;
constexpr int idleRenderSide = 16;

// Renders on the UI thread in a context of its own that shares textures with
// every window, into a texture at the movie's natural size; the surface's GL
// view stretches that texture. Moving the picture to another surface is only
// a matter of handing the texture over.
class OpenGlRenderer final : public VideoRenderer {
public:
    ~OpenGlRenderer() override;
    bool init(mpv_handle* mpv);
    void setTarget(VideoSurface* surface, const QRect& destination, const QSize& videoSize) override;

private:
    static void onUpdate(void* self);
    static void* procAddress(void* context, const char* name);
    void render();
    void present();

    QOpenGLContext m_context;
    QOffscreenSurface m_offscreen;
    mpv_render_context* m_render = nullptr;
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
    QSize m_size = QSize(idleRenderSide, idleRenderSide);
    bool m_hasFrame = false;
    QPointer<VideoSurface> m_surface;
    QRect m_destination;
    QObject m_bridge;
    std::atomic<bool> m_pending{false};
};

OpenGlRenderer::~OpenGlRenderer()
{
    if (m_surface)
        m_surface->clearFrame(this);
    if (m_context.makeCurrent(&m_offscreen)) {
        if (m_render)
            mpv_render_context_free(m_render);
        m_fbo.reset();
        m_context.doneCurrent();
    }
}

void* OpenGlRenderer::procAddress(void* context, const char* name)
{
    auto* ctx = static_cast<QOpenGLContext*>(context);
    return reinterpret_cast<void*>(ctx->getProcAddress(name));
}

bool OpenGlRenderer::init(mpv_handle* mpv)
{
    m_context.setShareContext(QOpenGLContext::globalShareContext());
    if (!m_context.create())
        return false;
    m_offscreen.setFormat(m_context.format());
    m_offscreen.create();
    if (!m_context.makeCurrent(&m_offscreen))
        return false;
    mpv_opengl_init_params gl{&OpenGlRenderer::procAddress, &m_context};
    int advanced = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    const bool ok = mpv_render_context_create(&m_render, mpv, params) >= 0;
    m_context.doneCurrent();
    if (!ok) {
        m_render = nullptr;
        return false;
    }
    mpv_render_context_set_update_callback(m_render, &OpenGlRenderer::onUpdate, this);
    return true;
}

void OpenGlRenderer::onUpdate(void* self)
{
    // An engine thread: hand over to the UI thread, once per batch.
    auto* r = static_cast<OpenGlRenderer*>(self);
    if (r->m_pending.exchange(true))
        return;
    QMetaObject::invokeMethod(&r->m_bridge, [r] { r->render(); }, Qt::QueuedConnection);
}

void OpenGlRenderer::setTarget(VideoSurface* surface, const QRect& destination, const QSize& videoSize)
{
    if (m_surface && m_surface != surface)
        m_surface->clearFrame(this);
    m_surface = surface;
    m_destination = destination;
    QSize size = videoSize.isValid() && !videoSize.isEmpty() ? videoSize : QSize(idleRenderSide, idleRenderSide);
    size = size.boundedTo(QSize(maxRenderSide, maxRenderSide));
    if (size != m_size) {
        m_size = size;
        m_hasFrame = false;
    }
    // A paused movie keeps its picture: the texture goes to the new place.
    present();
}

void OpenGlRenderer::render()
{
    m_pending = false;
    if (!m_render || !m_context.makeCurrent(&m_offscreen))
        return;
    const uint64_t flags = mpv_render_context_update(m_render);
    if (flags & MPV_RENDER_UPDATE_FRAME) {
        if (!m_fbo || m_fbo->size() != m_size)
            m_fbo = std::make_unique<QOpenGLFramebufferObject>(m_size);
        mpv_opengl_fbo fbo{int(m_fbo->handle()), m_size.width(), m_size.height(), 0};
        int flip = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
            {MPV_RENDER_PARAM_FLIP_Y, &flip},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_render_context_render(m_render, params);
        // The views draw from other contexts: the texture must be complete.
        m_context.functions()->glFinish();
        m_hasFrame = true;
    }
    m_context.doneCurrent();
    if (flags & MPV_RENDER_UPDATE_FRAME)
        present();
}

void OpenGlRenderer::present()
{
    if (!m_surface)
        return;
    if (!m_hasFrame || !m_fbo || m_destination.width() <= 0 || m_destination.height() <= 0) {
        m_surface->clearFrame(this);
        return;
    }
    m_surface->showTexture(this, m_fbo->texture(), m_fbo->size(), m_destination);
}
} // namespace

std::unique_ptr<VideoRenderer> createOpenGlRenderer(mpv_handle* mpv)
{
    auto renderer = std::make_unique<OpenGlRenderer>();
    if (!renderer->init(mpv))
        return nullptr;
    return renderer;
}

std::unique_ptr<VideoRenderer> createVideoRenderer(mpv_handle* mpv)
{
    if (VideoSurface::openGlPath()) {
        if (auto renderer = createOpenGlRenderer(mpv))
            return renderer;
    }
    return createSoftwareRenderer(mpv);
}
