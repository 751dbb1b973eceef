// Cost per frame of putting a 352x288 movie picture on a 1920x1080 surface:
// the software path (the surface painting an image) and the OpenGL path (a
// texture stretched into a framebuffer), the latter where a GL context can
// be made (a desktop, or Xvfb with Mesa). 25 frames a second leave 40 ms.
#include "playback/video/videosurface.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLTextureBlitter>
#include <QPainter>

#include <cstdio>

namespace {
const QSize movie(352, 288);
const QSize screen(1920, 1080);

QImage moviePicture()
{
    QImage image(movie, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), Qt::red);
    p.fillRect(0, 0, movie.width() / 2, movie.height() / 2, Qt::blue);
    return image;
}

// The renderer hands over a picture at the destination size; the surface
// paints it into the window's backing store.
void SoftwareSurfacePaint(benchmark::State& state)
{
    VideoSurface surface;
    surface.resize(screen);
    const QImage frame = moviePicture().scaled(screen);
    QImage backing(screen, QImage::Format_RGB32);
    for (auto _ : state) {
        surface.showFrame(&surface, frame, QRect(QPoint(0, 0), screen));
        surface.render(&backing);
        benchmark::DoNotOptimize(backing.constBits());
    }
}
BENCHMARK(SoftwareSurfacePaint)->Unit(benchmark::kMillisecond);

// The same picture at natural size, stretched while painting.
void SoftwareStretch(benchmark::State& state)
{
    const QImage frame = moviePicture();
    QImage backing(screen, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&backing);
        p.drawImage(QRect(QPoint(0, 0), screen), frame);
        p.end();
        benchmark::DoNotOptimize(backing.constBits());
    }
}
BENCHMARK(SoftwareStretch)->Unit(benchmark::kMillisecond);

void OpenGlStretch(benchmark::State& state)
{
    QOpenGLContext context;
    QOffscreenSurface offscreen;
    if (!context.create() || (offscreen.setFormat(context.format()), offscreen.create(), !context.makeCurrent(&offscreen))) {
        state.SkipWithError("no OpenGL context here (run under Xvfb or a desktop)");
        for (auto _ : state) {
        }
        return;
    }
    {
        QOpenGLFramebufferObject source(movie);
        QOpenGLFramebufferObject target(screen);
        QOpenGLTextureBlitter blitter;
        blitter.create();
        QOpenGLFunctions* gl = context.functions();
        // The movie picture as a texture, as the engine leaves it.
        source.bind();
        gl->glClearColor(1, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        target.bind();
        gl->glViewport(0, 0, screen.width(), screen.height());
        for (auto _ : state) {
            gl->glClear(GL_COLOR_BUFFER_BIT);
            blitter.bind();
            blitter.blit(source.texture(), QOpenGLTextureBlitter::targetTransform(QRect(QPoint(0, 0), screen), QRect(QPoint(0, 0), screen)),
                         QOpenGLTextureBlitter::OriginBottomLeft);
            blitter.release();
            gl->glFinish();
        }
        state.SetLabel(reinterpret_cast<const char*>(gl->glGetString(GL_RENDERER)));
        blitter.destroy();
    }
    context.doneCurrent();
}
BENCHMARK(OpenGlStretch)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // The surfaces measured here take the software path on every platform;
    // the GL benchmark makes its own context.
    qputenv("MERLO_VIDEO_RENDER", "software");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("target: 25 frames a second, 40 ms a frame on one core\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
