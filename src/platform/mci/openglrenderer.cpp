/*
 * Puts the engine's pictures on the screen from a render thread that owns the OpenGL context and
 * the engine's render context. init starts that thread and waits for its verdict; from then on
 * setTarget, the exposure callback and the engine's update callback only set state under m_mutex
 * and wake it, and run copies that state out and draws with the mutex free. Letting go of a window
 * is the one request whose sender waits for an answer. The engine handle must outlive the
 * renderer, whose destructor ends the thread.
 */
#include "platform/mci/videorenderer.h"
#include "platform/mci/videosurface.h"
#include "platform/mci/videowindowtarget.h"

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>
#include <QWindow>

#include <condition_variable>
#include <mutex>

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
    };
    static void onUpdate(void* self);
    static void* procAddress(void* context, const char* name);
    void run();
    void wake(bool redraw);
    void releaseWindow(QWindow* window);

    mpv_handle* m_mpv = nullptr;
    QOffscreenSurface* m_offscreen = nullptr; // the surfaces' own, used by the render thread
    QThread* m_thread = nullptr;

    // Shared with the render thread.
    std::mutex m_mutex;
    // The render thread waits on m_wake; init and releaseWindow wait on m_answer.
    std::condition_variable m_wake;
    std::condition_variable m_answer;
    enum class Start { Pending, Ready, Failed } m_start = Start::Pending;
    bool m_quit = false;
    bool m_update = false;
    bool m_redraw = false;
    bool m_exposed = false;
    Target m_target;
    QWindow* m_release = nullptr; // the window to let go of, answered by m_released
    bool m_released = false;

    VideoWindowTarget m_window; // the window's thread only
};

OpenGlRenderer::OpenGlRenderer()
    : m_window(
          this,
          [this](bool exposed) {
              {
                  std::lock_guard lock(m_mutex);
                  m_exposed = exposed;
              }
              // Exposure asks for a redraw, because a paused engine has no new picture with which
              // to fill the window.
              wake(true);
          },
          [this](QWindow* window) { releaseWindow(window); })
{
}

OpenGlRenderer::~OpenGlRenderer()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread) {
        // run frees the render context before it returns, so after this wait the thread no longer
        // uses the engine or this object.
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
    std::unique_lock lock(m_mutex);
    m_answer.wait(lock, [this] { return m_start != Start::Pending; });
    return m_start == Start::Ready;
}

void OpenGlRenderer::onUpdate(void* self)
{
    // An engine thread: only wakes the render thread.
    static_cast<OpenGlRenderer*>(self)->wake(false);
}

void OpenGlRenderer::wake(bool redraw)
{
    {
        std::lock_guard lock(m_mutex);
        m_update = true;
        // Or-ed, so that a wake-up from the engine cannot cancel a redraw the render thread has
        // yet to take.
        m_redraw = m_redraw || redraw;
    }
    m_wake.notify_one();
}

void OpenGlRenderer::releaseWindow(QWindow* window)
{
    // Waits at most one picture: the render thread answers between pictures.
    std::unique_lock lock(m_mutex);
    // Cleared before asking, or the loop would take the window again right after letting go of it.
    if (m_target.window == window)
        m_target.window = nullptr;
    m_release = window;
    m_released = false;
    m_wake.notify_one();
    // The wait frees the mutex, so the render thread can answer. If its start failed there is
    // nobody to answer, and the call returns at once.
    m_answer.wait(lock, [this] { return m_released || m_start != Start::Ready; });
    m_release = nullptr;
}

void OpenGlRenderer::setTarget(VideoSurface* surface, const QRect& destination, const QSize&)
{
    Target target;
    target.window = m_window.aim(surface, destination, &target.pixels);
    {
        std::lock_guard lock(m_mutex);
        m_target = target;
        m_exposed = target.window && target.window->isExposed();
        // A paused movie shows its picture at the new place at once.
        m_redraw = true;
        m_update = true;
    }
    m_wake.notify_one();
}

void OpenGlRenderer::run()
{
    // Made here and not in init, because a QOpenGLContext belongs to the thread that creates it
    // and can be made current only there.
    QOpenGLContext context;
    context.setFormat(m_offscreen->format());
    mpv_render_context* render = nullptr;
    bool ok = context.create() && context.makeCurrent(m_offscreen);
    if (ok) {
        mpv_opengl_init_params gl{&OpenGlRenderer::procAddress, &context};
        int advanced = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
            {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        ok = mpv_render_context_create(&render, m_mpv, params) >= 0;
        if (!ok)
            render = nullptr;
    }
    {
        std::lock_guard lock(m_mutex);
        // Set on failure too, or init would wait forever.
        m_start = ok ? Start::Ready : Start::Failed;
    }
    m_answer.notify_all();
    if (!ok) {
        context.doneCurrent();
        return;
    }
    mpv_render_context_set_update_callback(render, &OpenGlRenderer::onUpdate, this);

    QSurface* current = m_offscreen;
    for (;;) {
        Target target;
        bool redraw = false;
        {
            std::unique_lock lock(m_mutex);
            // A wake-up sent while a picture is being drawn is not lost: its flag is still set
            // when the loop comes back, and several of them end in one turn.
            m_wake.wait(lock, [this] { return m_quit || m_update || (m_release && !m_released); });
            // Looked at before m_quit and m_update, so a waiting releaseWindow is answered first.
            // The context leaves the window before m_released is set, since the window may be
            // destroyed once the sender goes on. A pending m_update stays set and is served on the
            // next turn.
            if (m_release && !m_released) {
                if (current == m_release) {
                    context.makeCurrent(m_offscreen);
                    current = m_offscreen;
                }
                m_released = true;
                m_answer.notify_all();
                continue;
            }
            if (m_quit)
                break;
            m_update = false;
            redraw = m_redraw;
            m_redraw = false;
            target = m_target;
            // Only the copy is cleared: m_target keeps the window, so drawing resumes there once
            // it is exposed.
            if (!m_exposed)
                target.window = nullptr;
        }
        QSurface* surface = target.window ? static_cast<QSurface*>(target.window) : m_offscreen;
        if (current != m_offscreen && current != surface) {
            // A window no longer drawn into is let go of at once.
            context.makeCurrent(m_offscreen);
            current = m_offscreen;
        }
        const bool frame = mpv_render_context_update(render) & MPV_RENDER_UPDATE_FRAME;
        // A paused movie moved elsewhere gives no new frame, but redraw and a window, so its
        // picture is drawn again. Without a window a redraw has nothing to do.
        if (!frame && !(redraw && target.window))
            continue;
        if (surface != current) {
            if (!context.makeCurrent(surface)) {
                // The picture is then skipped below; m_target is untouched, so the window is tried
                // again on a later turn.
                surface = m_offscreen;
                target.window = nullptr;
                context.makeCurrent(surface);
            }
            current = surface;
        }
        if (target.window) {
            mpv_opengl_fbo fbo{0, target.pixels.width(), target.pixels.height(), 0};
            int flip = 1; // the window's own framebuffer counts rows from the bottom
            mpv_render_param params[] = {
                {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                {MPV_RENDER_PARAM_FLIP_Y, &flip},
                {MPV_RENDER_PARAM_INVALID, nullptr},
            };
            mpv_render_context_render(render, params);
            context.swapBuffers(target.window);
            mpv_render_context_report_swap(render);
            m_window.announceDrawn();
        } else {
            // Drawn nowhere, but taken: the engine waits for every picture.
            int skip = 1;
            mpv_render_param params[] = {
                {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
                {MPV_RENDER_PARAM_INVALID, nullptr},
            };
            mpv_render_context_render(render, params);
        }
    }
    // The callback goes first, so that the engine stops waking a renderer that is going away.
    // Freeing needs the context current, as the engine's OpenGL objects live in it.
    mpv_render_context_set_update_callback(render, nullptr, nullptr);
    context.makeCurrent(m_offscreen);
    mpv_render_context_free(render);
    context.doneCurrent();
}
} // namespace

// Null when the render thread could not set up OpenGL; the renderer made for the attempt is
// destroyed on return.
std::unique_ptr<VideoRenderer> createOpenGlRenderer(mpv_handle* mpv)
{
    auto renderer = std::make_unique<OpenGlRenderer>();
    if (!renderer->init(mpv))
        return nullptr;
    return renderer;
}

std::unique_ptr<VideoRenderer> createVideoRenderer(mpv_handle* mpv)
{
    // The CPU renderer serves both where the OpenGL path is off and where it failed to start, so
    // the result is null only if that one fails too.
    if (VideoSurface::openGlPath()) {
        if (auto renderer = createOpenGlRenderer(mpv))
            return renderer;
    }
    return createSoftwareRenderer(mpv);
}
