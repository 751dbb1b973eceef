#pragma once
// How a libmpv device gets its pictures onto a VideoSurface. The device only
// names the target; the renderer owns the render context and the thread that
// draws.
#include <QRect>
#include <QSize>

#include <memory>

struct mpv_handle;
class VideoSurface;

class VideoRenderer {
public:
    virtual ~VideoRenderer() = default;
    // UI thread only. A null surface: frames are still taken from the engine
    // (so that playback runs on) but drawn nowhere. videoSize is the movie's
    // natural size, at which frames are kept while nothing is drawn.
    virtual void setTarget(VideoSurface* surface, const QRect& destination, const QSize& videoSize) = 0;
};

// Draws on the CPU: on X11 straight into the surface's native video window,
// elsewhere into images that the surface paints; works on every Qt platform,
// the offscreen one included. Null when the engine refuses.
std::unique_ptr<VideoRenderer> createSoftwareRenderer(mpv_handle* mpv);

// Renders with OpenGL straight into the surface's native video window; null
// where no OpenGL context can be made or the engine refuses.
std::unique_ptr<VideoRenderer> createOpenGlRenderer(mpv_handle* mpv);

// With MERLO_FRAME_COUNTS set, tells on standard error how many pictures the
// engine dropped and showed late: what a benchmark reads from outside.
void reportFrameCounts(mpv_handle* mpv);

// The OpenGL renderer where the surfaces use OpenGL, the software one elsewhere.
std::unique_ptr<VideoRenderer> createVideoRenderer(mpv_handle* mpv);
