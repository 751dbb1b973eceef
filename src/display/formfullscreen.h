#pragma once
#include <QWidget>

class PlayerControl;
class QMenu;
class VideoSurface;

// The black borderless window that hosts the video in full-screen mode. It
// leaves full screen on Escape or a double-click, and offers the player's
// popup menu. It goes to the screen its owner (the main window) is on.
class TFormFullScreen : public QWidget {
    Q_OBJECT
public:
    TFormFullScreen(PlayerControl* player, QWidget* owner, QMenu* popupMenu, QWidget* parent = nullptr);

    void FormShow();
    // True for a key the window acts on.
    bool FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void FormHide();
    void FormDblClick();

    // What the device draws into while the window is up.
    VideoSurface* Surface() const { return m_surface; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    PlayerControl* m_player;
    QWidget* m_owner;
    QMenu* m_popupMenu;
    VideoSurface* m_surface;
};
