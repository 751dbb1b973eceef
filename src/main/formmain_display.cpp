// Where the picture goes and how big: the Movie page kept matched to the
// window, the scale commands, and the switch to and from full screen.
#include "main/formmain.h"

#include "app/appforms.h"
#include "display/formfullscreen.h"
#include "main/model/videoscale.h"
#include "platform/mci/videosurface.h"
#include "platform/widgets/alignlayout.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <functional>

namespace {
// Runs an action when the watched widget gets an event of one kind; the
// event goes on to the widget as usual.
class EventHook : public QObject {
public:
    EventHook(QWidget* watched, QEvent::Type type, std::function<void()> action)
        : QObject(watched), m_type(type), m_action(std::move(action))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            m_action();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_action;
};

TFormFullScreen* fullScreen()
{
    return qobject_cast<TFormFullScreen*>(FormFullScreen);
}

QSize screenSize(QWidget* onScreenOf)
{
    QScreen* screen = onScreenOf ? onScreenOf->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}
} // namespace

void TFormMain::CreateMovieSurface()
{
    MovieSurface = new VideoSurface(TabSheetMovie);
    MovieSurface->setObjectName(QStringLiteral("MovieSurface"));
    alignLayout(TabSheetMovie)->add(MovieSurface, Align::Client);
}

void TFormMain::BindDisplayEvents()
{
    // The page's layout has followed the window when the hook runs.
    new EventHook(this, QEvent::Resize, [this] { FormResize(); });
    new EventHook(TabSheetMovie, QEvent::MouseButtonDblClick, [this] { TabSheetMovieDblClick(); });
    connect(CheckBoxFullScreen, &QCheckBox::toggled, this, [this] { CheckBoxFullScreenClick(); });
    for (QAction* a : {MenuItemScale50, MenuItemScale75, MenuItemScale100, MenuItemScale150, MenuItemScale200})
        connect(a, &QAction::triggered, this, [this, a] { MenuItemScale100Click(a); });
    connect(MenuItemScale1, &QAction::triggered, this, [this] { MenuItemScale1Click(); });
}

void TFormMain::FormResize()
{
    // Full ticked leaves the page alone, even while the picture is still on it.
    if (DeviceID == 0 || CheckBoxFullScreen->isChecked())
        return;
    MCI_DGV_PUT_PARMS put;
    put.rc = MciRect{0, 0, TabSheetMovie->width(), TabSheetMovie->height()};
    LastMCIError = mciSendCommandA(DeviceID, MCI_PUT, MCI_DGV_PUT_DESTINATION | MCI_DGV_RECT, &put);
    ReportMCIError();
}

void TFormMain::MenuItemScale100Click(QAction* sender)
{
    const QSize pixels = scaledVideoSize(VideoWidth, VideoHeight, sender ? sender->property("Tag").toInt() : 0);
    if (!pixels.isValid())
        return;
    // "100%" is the movie's own pixels on the screen, also where the screen
    // is scaled (a Qt scale factor of 2 shows a window unit as two pixels).
    const QSize page = pageUnits(pixels, devicePixelRatioF());
    // The frame is measured now: it follows whatever the panels take.
    resize(scaledWindowSize(page, size(), TabSheetMovie->size()));
    if (FormFullScreen && FormFullScreen->isVisible())
        CheckBoxFullScreen->setChecked(!CheckBoxFullScreen->isChecked());
}

void TFormMain::MenuItemScale1Click()
{
    CheckBoxFullScreen->setChecked(!CheckBoxFullScreen->isChecked());
}

void TFormMain::TabSheetMovieDblClick()
{
    CheckBoxFullScreen->setChecked(!CheckBoxFullScreen->isChecked());
}

void TFormMain::CheckBoxFullScreenClick()
{
    TFormFullScreen* full = fullScreen();
    // The device draws into a surface; the placement's return codes are not looked at.
    auto place = [this](VideoSurface* surface, QSize area) {
        const TPlayerState s = PlayerState;
        if (s == psPlaying)
            SetPlayerState(psPaused);
        MCI_DGV_WINDOW_PARMS window;
        window.hWnd = surface;
        mciSendCommandA(DeviceID, MCI_WINDOW, MCI_DGV_WINDOW_HWND | MCI_WAIT, &window);
        MCI_DGV_PUT_PARMS put;
        put.rc = MciRect{0, 0, area.width(), area.height()};
        mciSendCommandA(DeviceID, MCI_PUT, MCI_DGV_PUT_DESTINATION | MCI_DGV_RECT, &put);
        SetPlayerState(s);
    };

    if (CheckBoxFullScreen->isChecked() && PlayerState == psPlaying) {
        if (full) {
            full->show();
            full->raise();
            full->activateWindow();
            full->setFocus();
        }
        if (DeviceID != 0)
            place(full ? full->Surface() : MovieSurface, screenSize(this));
        CheckBoxOnTopClick();
        return;
    }
    // Hiding a shown window runs its FormHide, which comes back here once.
    if (full)
        full->hide();
    if (DeviceID != 0)
        place(MovieSurface, TabSheetMovie->size());
}
