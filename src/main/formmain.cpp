// Construction of the main window, the routing of Qt events to the designed
// handlers, and of the player's news to the controls.
#include "main/formmain.h"

#include "platform/application.h"
#include "playback/player.h"
#include "widgets/formstorage.h"
#include "widgets/systemmenu.h"
#include "widgets/usercommand.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>

// Null while no main window exists; the constructor sets it and the destructor clears it.
TFormMain* FormMain = nullptr;

TFormMain::TFormMain(Player& player, QWidget* parent) : QWidget(parent), player_(player)
{
    FormMain = this;
    // The controls and menus come first: the connections below use the buttons, check boxes and
    // actions as they stand at that moment.
    createControls();
    createMenus();
    CreateEntryPoints();
    CreateSoundControls();
    CreateSoundMenus();
    CreateDiscMenus();
    setWindowTitle(Application::title());
    player_.SetDialogParent(this);
    // A modal window disables the main window, and with it the keys.
    player_.SetCommandGate([this] { return isEnabled(); });

    connect(BitBtnPlay, &QPushButton::clicked, this, UserCommand(this, [this] { BitBtnPlayClick(); }));
    connect(BitBtnPause, &QPushButton::clicked, this, UserCommand(this, [this] { BitBtnPauseClick(); }));
    connect(BitBtnStop, &QPushButton::clicked, this, UserCommand(this, [this] { BitBtnStopClick(); }));
    // Prior and Next share one handler, which tells them apart by the button passed in.
    connect(BitBtnPrior, &QPushButton::clicked, this, UserCommand(this, [this] { BitBtnSkipClick(BitBtnPrior); }));
    connect(BitBtnNext, &QPushButton::clicked, this, UserCommand(this, [this] { BitBtnSkipClick(BitBtnNext); }));
    connect(BitBtnOpen, &QPushButton::clicked, this, UserCommand(this, [this] { BitBtnOpenClick(); }));
    connect(BitBtnVideoCD, &QPushButton::clicked, this, UserCommand(this, [this] { BitBtnVideoCDClick(); }));
    // A check box's handler runs on every change of its state, the user's or
    // the program's, as restoring the stored options relies on.
    connect(CheckBoxLoop, &QCheckBox::toggled, this, UserCommand(this, [this] { CheckBoxLoopClick(); }));
    connect(CheckBoxOnTop, &QCheckBox::toggled, this, UserCommand(this, [this] { CheckBoxOnTopClick(); }));
    // The new state goes straight to the player, with no handler of the window in between.
    connect(CheckBoxShuffle, &QCheckBox::toggled, this, UserCommand(this, [this](bool on) { player_.SetShuffle(on); }));

    // The action is captured by value, so each connection keeps its own item after the loop has
    // moved on.
    for (QAction* a : {ItemPlayPause, ItemStop, ItemPrior, ItemNext})
        connect(a, &QAction::triggered, this, UserCommand(this, [this, a] { ItemButtonsClick(a); }));
    // Disabling the window stops clicks on its buttons but does not disable a QAction, so these
    // three items check for it themselves.
    connect(ItemMovieList, &QAction::triggered, this, UserCommand(this, [this] { if (isEnabled()) BitBtnOpenClick(); }));
    connect(ItemVideoCD, &QAction::triggered, this, UserCommand(this, [this] { if (isEnabled()) BitBtnVideoCDClick(); }));
    connect(ItemAbout, &QAction::triggered, this, UserCommand(this, [this] { if (isEnabled()) ItemAboutClick(); }));
    connect(systemMenu, &SystemMenu::command, this, UserCommand(this, [this](int id) { SystemCommand(id); }));
    // Connected before FormCreate and the open timer, so that whatever the player announces from
    // then on reaches the controls.
    BindPlayer();

    FormCreate();
    player_.StartOpenTimer();
}

TFormMain::~TFormMain()
{
    // Runs while the child widgets still exist and the player is still connected; QWidget's
    // destructor deletes the children only after this body.
    FormDestroy();
    // The player outlives the window: it tells nothing to a window that goes.
    disconnect(&player_, nullptr, this, nullptr);
    // The player would otherwise keep a pointer to a destroyed window, and below, a gate whose
    // lambda captured it.
    player_.SetDialogParent(nullptr);
    player_.SetCommandGate({});
    // If another main window has taken the pointer over since, it stays as it is.
    if (FormMain == this)
        FormMain = nullptr;
}

// Each connection has the window as its context object, which lets the destructor cut them all
// with one disconnect.
void TFormMain::BindPlayer()
{
    connect(&player_, &Player::ControlsUpdated, this, [this] { UpdateControls(); });
    connect(&player_, &Player::TimeLabelsChanged, this, [this] { UpdateTimeLabels(); });
    connect(&player_, &Player::TrackBarChanged, this, [this] { ShowTrackBar(); });
    connect(&player_, &Player::OptionsChanged, this, [this] { ShowOptions(); });
    connect(&player_, &Player::PageWanted, this, [this](PlayerPage page) { ShowPage(page); });
    connect(&player_, &Player::CoverWanted, this, [this](const QByteArray& file) { ShowCover(file); });
    connect(&player_, &Player::CoverCleared, this, [this] { ClearCover(); });
    connect(&player_, &Player::VideoPlacementWanted, this, [this] { CheckBoxFullScreenClick(); });
    connect(&player_, &Player::VideoSized, this, [this] { FormResize(); });
    connect(&player_, &Player::DevicesChanged, this, [this] { ShowDevices(); });
    connect(&player_, &Player::EntryPointsChanged, this, [this] { ShowEntryPoints(); });
    connect(&player_, &Player::CloseWanted, this, [this] { close(); });
    connect(&player_, &Player::RaiseWanted, this, [this] { BringToFront(); });
    // The button that gave a command keeps the keyboard on the one that
    // takes its place; after Play the track bar has it, as the arrow keys
    // then seek.
    connect(&player_, &Player::PlayCommandBegins, this, [this] {
        // Noted as the command begins, while the pressed button still has the focus: 1 for Play, 2
        // for Pause.
        if (BitBtnPlay->hasFocus())
            PendingFocus = 1;
    });
    connect(&player_, &Player::PauseCommandBegins, this, [this] {
        if (BitBtnPause->hasFocus())
            PendingFocus = 2;
    });
    connect(&player_, &Player::PlayCommandEnds, this, [this] {
        // With the full-screen window up, the keyboard focus is left where it is.
        if (!FullScreenShown())
            TrackBar->setFocus();
    });
}

void TFormMain::BringToFront()
{
    // Only the minimized bit is cleared, so a window that was maximized before comes back
    // maximized: minimized and maximized (1 + 2 = 3) leaves 2.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

QString TFormMain::Caption() const
{
    // Empty when the property has not been set, as an invalid QVariant converts to an empty
    // string.
    return property("Caption").toString();
}

// Copies what the controls show at this moment; the result does not follow later changes.
MainWindowShown TFormMain::Shown() const
{
    MainWindowShown s;
    s.title = LabelTitle->text();
    s.positions = LabelPositions->text();
    s.duration = LabelDuration->text();
    s.current = LabelCurrent->text();
    // Visibility is asked relative to the panel, so the answer holds even while the whole window
    // is hidden or minimized.
    s.playVisible = BitBtnPlay->isVisibleTo(PanelButtons);
    s.playEnabled = BitBtnPlay->isEnabled();
    s.pauseVisible = BitBtnPause->isVisibleTo(PanelButtons);
    s.pauseEnabled = BitBtnPause->isEnabled();
    s.stopEnabled = BitBtnStop->isEnabled();
    s.priorEnabled = BitBtnPrior->isEnabled();
    s.nextEnabled = BitBtnNext->isEnabled();
    s.trackMinimum = TrackBar->minimum();
    s.trackMaximum = TrackBar->maximum();
    s.trackPosition = TrackBar->value();
    s.moviePage = PageControl->currentWidget() == TabSheetMovie;
    return s;
}

void TFormMain::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, as when a minimized window is restored;
    // only a show made by the program applies the stored options again, and it does so before
    // FormShow runs.
    if (!event->spontaneous()) {
        formStorage->restore();
        FormShow();
    }
    QWidget::showEvent(event);
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    // FormClose goes before the save, so whatever it changes in the stored settings is still
    // written.
    FormClose();
    formStorage->save();
    event->accept();
    // Closing the main window ends the program, whatever else is open.
    QCoreApplication::quit();
}

// Resizes of the two panels are acted on and then passed along, while a context menu request on
// the other two is used up here: returning true keeps it from the panel itself.
bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == PanelTracker)
            PanelTrackerResize();
        else if (watched == PanelChecks)
            PanelChecksResize();
    } else if (event->type() == QEvent::ContextMenu && (watched == PanelShow || watched == PanelInfoBottom)) {
        // The event type tested above is what makes this cast valid.
        systemMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
