#pragma once
#include <QImage>
#include <QRect>
#include <QWidget>

class VideoGlView;

// The widget a device draws its video into (the window handle of MCI_WINDOW).
// The picture is stretched to the destination rectangle given by MCI_PUT; the
// rest of the surface stays black. Where OpenGL works the surface shows the
// engine's textures through a GL view of its own; elsewhere it paints images
// drawn on the CPU. The path is chosen once per process.
class VideoSurface : public QWidget {
    Q_OBJECT
public:
    explicit VideoSurface(QWidget* parent = nullptr);
    ~VideoSurface() override;

    // True when pictures go through OpenGL: a context shared between windows
    // can be made on this platform, and MERLO_VIDEO_RENDER is not "software".
    static bool openGlPath();

    // owner identifies the device, so that a device that closes clears only
    // its own picture, not one of a device that took the surface over.
    void showFrame(const void* owner, const QImage& frame, const QRect& destination);
    // The GL path: a texture of the shared context, of the given size.
    void showTexture(const void* owner, unsigned texture, const QSize& size, const QRect& destination);
    void clearFrame(const void* owner);

    QImage frame() const;    // on the GL path read back from the screen
    QRect destination() const { return m_destination; }
    const void* frameOwner() const { return m_owner; }
    bool usesOpenGl() const { return m_glView != nullptr; }

signals:
    void frameShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const void* m_owner = nullptr;
    QImage m_frame;
    QRect m_destination;
    VideoGlView* m_glView = nullptr;
};
