// Where the picture goes and how big: the Movie page kept matched to the
// window, the scale commands, and the switch to and from full screen.
#include "main/formmain.h"

#include "model/videoscale.h"
#include "playback/player.h"
#include "playback/video/videosurface.h"
#include "widgets/alignlayout.h"
#include "widgets/usercommand.h"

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
    // Shown, the window's controls are laid out and their texts translated.
    new EventHook(this, QEvent::Show, [this] { KeepControlsReadable(); });
    new EventHook(TabSheetMovie, QEvent::MouseButtonDblClick, [this] { TabSheetMovieDblClick(); });
    // While a movie opens the picture is about to take the cover's place: a
    // double-click there is one on the picture.
    new EventHook(TabSheetPreview, QEvent::MouseButtonDblClick, [this] {
        if (player_.Opening())
            TabSheetMovieDblClick();
    });
    connect(CheckBoxFullScreen, &QCheckBox::toggled, this, UserCommand(this, [this](bool on) { player_.SetFullScreen(on); }));
    // The picture's commands act on the movie as it opens: given meanwhile, they wait for it.
    for (QAction* a : {MenuItemScale50, MenuItemScale75, MenuItemScale100, MenuItemScale150, MenuItemScale200})
        connect(a, &QAction::triggered, this,
                UserCommand(this, [this, a] { WhenOpen([this, a = QPointer<QAction>(a)] { MenuItemScale100Click(a); }); }));
    connect(MenuItemScale1, &QAction::triggered, this, UserCommand(this, [this] { WhenOpen([this] { MenuItemScale1Click(); }); }));
}

void TFormMain::WhenOpen(std::function<void()> command)
{
    player_.WhenOpen([window = QPointer<TFormMain>(this), command = std::move(command)] {
        if (window)
            command();
    });
}

void TFormMain::SetFullScreenWindow(QWidget* window, VideoSurface* surface)
{
    fullScreenWindow_ = window;
    fullScreenSurface_ = surface;
    if (window)
        AddDiscMenuKeysTo(window);
}

bool TFormMain::FullScreenShown() const
{
    return fullScreenWindow_ && fullScreenWindow_->isVisible();
}

QRect TFormMain::PicturePlace() const
{
    // Another movie fills the page, whatever the last one was scaled to.
    if (zoomedVideo_ != player_.VideoSize())
        return QRect(QPoint(0, 0), TabSheetMovie->size());
    return pictureOnPage(TabSheetMovie->size(), zoom_);
}

void TFormMain::FormResize()
{
    // Full ticked leaves the page alone, even while the picture is still on it.
    if (player_.FullScreen())
        return;
    player_.FitVideo(PicturePlace());
}

void TFormMain::MenuItemScale100Click(QAction* sender)
{
    // The item's Tag is its percentage.
    const QSize video = player_.VideoSize();
    const QSize scaled = scaledVideoSize(video.width(), video.height(), sender ? sender->property("Tag").toInt() : 0);
    if (!scaled.isValid())
        return;
    KeepControlsReadable();
    // The frame is measured now: it follows whatever the panels take.
    const QSize frame = size() - TabSheetMovie->size();
    zoom_ = zoomedPage(scaled, frame, minimumWidth());
    zoomedVideo_ = video;
    const QSize before = size();
    resize(scaledWindowSize(zoom_.page, size(), TabSheetMovie->size()));
    // A window that keeps its size gets no resize: the picture may still
    // move to its new place.
    if (size() == before)
        FormResize();
    if (FullScreenShown())
        CheckBoxFullScreen->setChecked(!CheckBoxFullScreen->isChecked());
}

void TFormMain::MenuItemScale1Click()
{
    CheckBoxFullScreen->setChecked(!CheckBoxFullScreen->isChecked());
}

void TFormMain::TabSheetMovieDblClick()
{
    WhenOpen([this] { CheckBoxFullScreen->setChecked(!CheckBoxFullScreen->isChecked()); });
}

void TFormMain::CheckBoxFullScreenClick()
{
    QWidget* full = fullScreenWindow_;
    if (player_.FullScreen() && player_.State() == psPlaying) {
        if (full) {
            full->showFullScreen();
            full->raise();
            full->activateWindow();
            full->setFocus();
        }
        player_.ShowVideoIn(full ? fullScreenSurface_.data() : MovieSurface, QRect(QPoint(0, 0), screenSize(this)));
        CheckBoxOnTopClick();
        return;
    }
    // Hiding a shown window runs its FormHide, which comes back here once.
    if (full)
        full->hide();
    player_.ShowVideoIn(MovieSurface, PicturePlace());
}
