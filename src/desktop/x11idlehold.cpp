// The X server's own screensaver, suspended for as long as the hold stands;
// the server ends the suspension itself when the program's connection goes.
#include "desktop/idleinhibitor.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

class X11ScreenSaver : public IdleHoldWay {
public:
    explicit X11ScreenSaver(Display* display) : display_(display) {}
    ~X11ScreenSaver() override { LetGo(); }

    void Hold(std::function<void(bool)> done) override
    {
        int event = 0, error = 0, major = 0, minor = 0;
        // Suspend came with version 1.1 of the extension.
        if (!XScreenSaverQueryExtension(display_, &event, &error) || !XScreenSaverQueryVersion(display_, &major, &minor)
            || major * 100 + minor < 101) {
            done(false);
            return;
        }
        XScreenSaverSuspend(display_, True);
        XFlush(display_);
        suspended_ = true;
        done(true);
    }

    void LetGo() override
    {
        if (!suspended_)
            return;
        suspended_ = false;
        XScreenSaverSuspend(display_, False);
        XFlush(display_);
    }

private:
    Display* display_;
    bool suspended_ = false;
};

} // namespace

std::unique_ptr<IdleHoldWay> X11ScreenSaverHold()
{
    auto* app = qGuiApp;
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return nullptr;
    return std::make_unique<X11ScreenSaver>(x11->display());
}
