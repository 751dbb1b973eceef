#include "playback/video/rendermailbox.h"
#include "playback/video/videorenderer.h"
#include "playback/video/videosurface.h"
#include "playback/video/videowindowtarget.h"

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>
#include <QWindow>

#include <cstdint>
#include <cstdio>

namespace {
// Draws with OpenGL on a thread of its own, straight into the native video
// window of the surface: the window's thread never waits for a picture, and
// no picture is copied between windows or threads.
class OpenGlRenderer final : public VideoRenderer {
public:
    OpenGlRenderer();
    ~OpenGlRenderer() override;
    bool init(mpv_handle* mpv);
    void setTarget(VideoSurface* surface, const QRect& destination, const QSize& videoSize) override;

private:
    struct Target {
        QWindow* window = nullptr;
        QSize pixels;
        bool exposed = false;
    };
    using Mailbox = RenderMailbox<Target, QWindow*>;

    static void onUpdate(void* self);
    static void* procAddress(void* context, const char* name);
    void run();
    // Render thread only.
    bool startRendering(QOpenGLContext& context);
    void serve();
    void update(const Mailbox::Letter& letter);
    bool use(QSurface* surface);
    void drawInto(QWindow* window, const QSize& pixels);
    void skipPicture();
    void stopRendering();

    mpv_handle* m_mpv = nullptr;
    QOffscreenSurface* m_offscreen = nullptr; // the surfaces' own, used by the render thread
    QThread* m_thread = nullptr;
    Mailbox m_mailbox;

    // Render thread only.
    QOpenGLContext* m_context = nullptr;
    mpv_render_context* m_render = nullptr;
    QSurface* m_current = nullptr; // what m_context draws into

    VideoWindowTarget m_window; // the window's thread only
};

OpenGlRenderer::OpenGlRenderer()
    : m_window(
          this,
          [this](bool exposed) { m_mailbox.post([exposed](Target& t) { t.exposed = exposed; }, true); },
          [this](QWindow* window) {
              // Waits at most one picture: the render thread answers between pictures.
              m_mailbox.release(window, [window](Target& t) {
                  if (t.window == window)
                      t.window = nullptr;
              });
          })
{
}

OpenGlRenderer::~OpenGlRenderer()
{
    reportFrameCounts(m_mpv);
    m_mailbox.quit();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void* OpenGlRenderer::procAddress(void* context, const char* name)
{
    auto* ctx = static_cast<QOpenGLContext*>(context);
    return reinterpret_cast<void*>(ctx->getProcAddress(name));
}

bool OpenGlRenderer::init(mpv_handle* mpv)
{
    m_mpv = mpv;
    m_offscreen = VideoSurface::offscreenSurface();
    if (!m_offscreen)
        return false;
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("merlo/render"));
    m_thread->start();
    // The open answers only once the engine can draw: where it cannot, the
    // device falls back to drawing on the CPU.
    return m_mailbox.waitStarted();
}

void OpenGlRenderer::onUpdate(void* self)
{
    // An engine thread: only wakes the render thread.
    static_cast<OpenGlRenderer*>(self)->m_mailbox.wake();
}

void OpenGlRenderer::setTarget(VideoSurface* surface, const QRect& destination, const QSize&)
{
    Target target;
    target.window = m_window.aim(surface, destination, &target.pixels);
    target.exposed = target.window && target.window->isExposed();
    // A paused movie shows its picture at the new place at once.
    m_mailbox.post([&target](Target& t) { t = target; }, true);
}

void OpenGlRenderer::run()
{
    QOpenGLContext context;
    const bool ok = startRendering(context);
    m_mailbox.started(ok);
    if (ok) {
        serve();
        stopRendering();
        m_mailbox.close();
    }
    context.doneCurrent();
}

bool OpenGlRenderer::startRendering(QOpenGLContext& context)
{
    m_context = &context;
    m_current = m_offscreen;
    context.setFormat(m_offscreen->format());
    if (!context.create() || !context.makeCurrent(m_offscreen))
        return false;
    mpv_opengl_init_params gl{&OpenGlRenderer::procAddress, &context};
    int advanced = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&m_render, m_mpv, params) < 0) {
        m_render = nullptr;
        return false;
    }
    mpv_render_context_set_update_callback(m_render, &OpenGlRenderer::onUpdate, this);
    return true;
}

void OpenGlRenderer::serve()
{
    for (;;) {
        const Mailbox::Letter letter = m_mailbox.next();
        switch (letter.kind) {
        case Mailbox::Letter::Kind::Quit:
            return;
        case Mailbox::Letter::Kind::Release:
            if (m_current == letter.handle)
                use(m_offscreen);
            m_mailbox.released();
            break;
        case Mailbox::Letter::Kind::Update:
            update(letter);
            break;
        case Mailbox::Letter::Kind::Readable: // waits on nothing else
            break;
        }
    }
}

void OpenGlRenderer::update(const Mailbox::Letter& letter)
{
    QWindow* window = letter.state.exposed ? letter.state.window : nullptr;
    // A window no longer drawn into is let go of at once.
    if (m_current != (window ? static_cast<QSurface*>(window) : m_offscreen))
        use(m_offscreen);
    const bool picture = mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME;
    if (!picture && !(letter.redraw && window))
        return;
    if (window && use(window))
        drawInto(window, letter.state.pixels);
    else
        skipPicture();
}

// Makes surface current; where it cannot be drawn into, the offscreen one.
bool OpenGlRenderer::use(QSurface* surface)
{
    if (m_current == surface)
        return true;
    if (m_context->makeCurrent(surface)) {
        m_current = surface;
        return true;
    }
    m_context->makeCurrent(m_offscreen);
    m_current = m_offscreen;
    return false;
}

void OpenGlRenderer::drawInto(QWindow* window, const QSize& pixels)
{
    mpv_opengl_fbo fbo{0, pixels.width(), pixels.height(), 0};
    int flip = 1; // the window's own framebuffer counts rows from the bottom
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flip},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(m_render, params);
    m_context->swapBuffers(window);
    mpv_render_context_report_swap(m_render);
    m_window.announceDrawn();
}

void OpenGlRenderer::skipPicture()
{
    // Drawn nowhere, but taken: the engine waits for every picture.
    int skip = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(m_render, params);
}

void OpenGlRenderer::stopRendering()
{
    mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
    use(m_offscreen);
    mpv_render_context_free(m_render);
    m_render = nullptr;
}
} // namespace

std::unique_ptr<VideoRenderer> createOpenGlRenderer(mpv_handle* mpv)
{
    auto renderer = std::make_unique<OpenGlRenderer>();
    if (!renderer->init(mpv))
        return nullptr;
    return renderer;
}

void reportFrameCounts(mpv_handle* mpv)
{
    if (!mpv || !qEnvironmentVariableIsSet("MERLO_FRAME_COUNTS"))
        return;
    auto count = [mpv](const char* name) {
        std::int64_t n = 0;
        return mpv_get_property(mpv, name, MPV_FORMAT_INT64, &n) >= 0 ? n : std::int64_t(-1);
    };
    std::fprintf(stderr, "engine frames: dropped %lld, dropped by the decoder %lld, delayed %lld\n",
                 static_cast<long long>(count("frame-drop-count")),
                 static_cast<long long>(count("decoder-frame-drop-count")),
                 static_cast<long long>(count("vo-delayed-frame-count")));
}

std::unique_ptr<VideoRenderer> createVideoRenderer(mpv_handle* mpv)
{
    if (VideoSurface::openGlPath()) {
        if (auto renderer = createOpenGlRenderer(mpv))
            return renderer;
    }
    return createSoftwareRenderer(mpv);
}
