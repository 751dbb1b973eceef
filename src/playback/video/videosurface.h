#pragma once
#include <QImage>
#include <QRect>
#include <QWidget>

#include <atomic>

class QOffscreenSurface;
class QWindow;
class VideoWindow;

// The widget a device draws its video into (the window handle of MCI_WINDOW).
// The picture is stretched to the destination rectangle given by MCI_PUT; the
// rest of the surface stays black. On X11 the renderer draws from a thread of
// its own into a native child window placed over the destination (with
// OpenGL where it works); elsewhere the surface paints images drawn on the CPU.
class VideoSurface : public QWidget {
    Q_OBJECT
public:
    explicit VideoSurface(QWidget* parent = nullptr);
    ~VideoSurface() override;

    // True when pictures go through OpenGL: the platform can draw with
    // OpenGL from another thread, and MERLO_VIDEO_RENDER is not "software".
    static bool openGlPath();
    // A surface of the OpenGL path for drawing with no window, shared by all.
    static QOffscreenSurface* offscreenSurface();

    // owner identifies the device, so that a device that closes clears only
    // its own picture, not one of a device that took the surface over.
    void showFrame(const void* owner, const QImage& frame, const QRect& destination);
    // The window a renderer draws into from its own thread, made on first use
    // and kept for the life of the surface; shown over the destination for owner.
    QWindow* videoWindow();
    bool hasVideoWindow() const { return m_videoWindow != nullptr; }
    void showVideoWindow(const void* owner, const QRect& destination);
    // Called once a picture has reached the window.
    void videoWindowDrawn(const void* owner);
    // Any thread: whether anything listens to frameShown of any surface.
    // Telling the window's thread of every picture drawn into a video window
    // costs it a wake-up per picture: renderers do so only then.
    static bool framesWatched();
    void clearFrame(const void* owner);

    // The picture shown; one in the video window is read back from the screen.
    QImage frame() const;
    QRect destination() const { return m_destination; }
    const void* frameOwner() const { return m_owner; }
    bool usesVideoWindow() const;

signals:
    void frameShown();
    // The video window was uncovered or resized: its picture must be drawn again.
    void videoWindowExposed();
    // Emitted first thing in the destructor, while the video window still exists.
    void aboutToBeDestroyed();
    // The video window's native window is about to be made anew: a renderer
    // lets go of it, and draws into it again once it is aimed at it anew.
    void videoWindowRenewing();

protected:
    void paintEvent(QPaintEvent* event) override;
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    const void* m_owner = nullptr;
    QImage m_frame;
    QRect m_destination;
    VideoWindow* m_videoWindow = nullptr;
    QWidget* m_videoContainer = nullptr;
    // The native window of the surface's top-level window that the video
    // window was made inside. The platform may make that one anew (on X11
    // a change of "stays on top" does, at the next show), which takes the
    // video window's native window with it.
    quintptr m_videoParent = 0;
    quintptr topLevelNativeWindow() const;
    void renewLostVideoWindow();
    bool m_watched = false; // counted in s_watchedSurfaces
    void updateWatched();
    static std::atomic<int> s_watchedSurfaces;
};
