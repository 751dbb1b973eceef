#pragma once
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// While a movie plays on the full-screen window, the mouse cursor hides
// after a while without movement and comes back with the next move. It
// shows again when the window goes or play pauses. (The desktop is kept
// awake by play itself, in any window: desktop/idleinhibitor.h.)
class FullScreenCursor : public QObject {
public:
    explicit FullScreenCursor(QWidget* window, int hideAfterMs = 2000);

    void SetPlaying(bool playing);
    bool Active() const { return active_; }
    bool CursorHidden() const { return cursorHidden_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    void showCursor();
    QWidget* window_;
    QPointer<QObject> watchedHandle_;
    QTimer hideTimer_;
    bool playing_ = false;
    bool active_ = false;
    bool cursorHidden_ = false;
};
