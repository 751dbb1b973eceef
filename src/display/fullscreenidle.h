#pragma once
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QWidget;

// Keeps the desktop's screensaver away while asked to.
class ScreenSaverInhibitor {
public:
    virtual ~ScreenSaverInhibitor() = default;
    virtual void Inhibit() = 0;
    virtual void Release() = 0;
};

// The freedesktop ScreenSaver service on the session bus. Without a bus or
// without the service nothing happens.
std::unique_ptr<ScreenSaverInhibitor> DesktopScreenSaver();

// While a movie plays on the full-screen window: the mouse cursor hides after
// a while without movement and comes back with the next move, and the
// screensaver is held off. Both end when the window goes or play pauses.
class FullScreenIdle : public QObject {
public:
    FullScreenIdle(QWidget* window, std::unique_ptr<ScreenSaverInhibitor> screenSaver, int hideAfterMs = 2000);
    ~FullScreenIdle() override;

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
    std::unique_ptr<ScreenSaverInhibitor> screenSaver_;
    QTimer hideTimer_;
    bool playing_ = false;
    bool active_ = false;
    bool cursorHidden_ = false;
};
