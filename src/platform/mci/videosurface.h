#pragma once
#include <QImage>
#include <QRect>
#include <QWidget>

// The widget a device draws its video into (the window handle of MCI_WINDOW).
// The picture is stretched to the destination rectangle given by MCI_PUT; the
// rest of the surface stays black.
class VideoSurface : public QWidget {
    Q_OBJECT
public:
    explicit VideoSurface(QWidget* parent = nullptr);

    // owner identifies the device, so that a device that closes clears only
    // its own picture, not one of a device that took the surface over.
    void showFrame(const void* owner, const QImage& frame, const QRect& destination);
    void clearFrame(const void* owner);

    QImage frame() const { return m_frame; }
    QRect destination() const { return m_destination; }
    const void* frameOwner() const { return m_owner; }

signals:
    void frameShown();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const void* m_owner = nullptr;
    QImage m_frame;
    QRect m_destination;
};
