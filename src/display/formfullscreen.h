#pragma once
#include <QWidget>

class VideoSurface;

// The black borderless window that hosts the video in full-screen mode. It
// leaves full screen on Escape or a double-click and shares the main
// window's popup menu.
class TFormFullScreen : public QWidget {
    Q_OBJECT
public:
    explicit TFormFullScreen(QWidget* parent = nullptr);

    void FormShow();
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void FormHide();
    void FormDblClick();

    // What the device draws into while the window is up.
    VideoSurface* Surface() const { return m_surface; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    VideoSurface* m_surface;
};
