// Construction of the main window and the routing of Qt events to the
// designed handlers.
#include "main/formmain.h"

#include "platform/application.h"
#include "playback/movielistloader.h"
#include "widgets/formstorage.h"
#include "widgets/systemmenu.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

TFormMain* FormMain = nullptr;

TFormMain::TFormMain(QWidget* parent) : QWidget(parent), model(static_cast<MovieListHost*>(this))
{
    FormMain = this;
    createControls();
    createMenus();
    CreatePlayerControl();
    CreateEntryPoints();
    setWindowTitle(Application::title());

    connect(BitBtnPlay, &QPushButton::clicked, this, [this] { BitBtnPlayClick(); });
    connect(BitBtnPause, &QPushButton::clicked, this, [this] { BitBtnPauseClick(); });
    connect(BitBtnStop, &QPushButton::clicked, this, [this] { BitBtnStopClick(); });
    connect(BitBtnPrior, &QPushButton::clicked, this, [this] { BitBtnSkipClick(BitBtnPrior); });
    connect(BitBtnNext, &QPushButton::clicked, this, [this] { BitBtnSkipClick(BitBtnNext); });
    connect(BitBtnOpen, &QPushButton::clicked, this, [this] { BitBtnOpenClick(); });
    connect(BitBtnVideoCD, &QPushButton::clicked, this, [this] { BitBtnVideoCDClick(); });
    // A check box's handler runs on every change of its state, the user's or
    // the program's, as restoring the stored options relies on.
    connect(CheckBoxLoop, &QCheckBox::toggled, this, [this] { CheckBoxLoopClick(); });
    connect(CheckBoxOnTop, &QCheckBox::toggled, this, [this] { CheckBoxOnTopClick(); });

    for (QAction* a : {ItemPlayPause, ItemStop, ItemPrior, ItemNext})
        connect(a, &QAction::triggered, this, [this, a] { ItemButtonsClick(a); });
    connect(ItemMovieList, &QAction::triggered, this, [this] { if (isEnabled()) BitBtnOpenClick(); });
    connect(ItemVideoCD, &QAction::triggered, this, [this] { if (isEnabled()) BitBtnVideoCDClick(); });
    connect(ItemAbout, &QAction::triggered, this, [this] { if (isEnabled()) ItemAboutClick(); });
    connect(systemMenu, &SystemMenu::command, this, [this](int id) { SystemCommand(id); });
    connect(TimerOpen, &QTimer::timeout, this, [this] { TimerOpenTimer(); });
    connect(&movie_, &MovieDevice::opened, this, [this] { MovieOpened(); });
    connect(&movie_, &MovieDevice::openFailed, this, [this](MCIERROR error) { MovieOpenFailed(error); });

    FormCreate();
    TimerOpen->start();
}

TFormMain::~TFormMain()
{
    FormDestroy();
    if (FormMain == this)
        FormMain = nullptr;
}

QString TFormMain::Caption() const
{
    return property("Caption").toString();
}

void TFormMain::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        formStorage->restore();
        FormShow();
    }
    QWidget::showEvent(event);
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    FormClose();
    formStorage->save();
    event->accept();
    // Closing the main window ends the program, whatever else is open.
    QCoreApplication::quit();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == PanelTracker)
            PanelTrackerResize();
        else if (watched == PanelChecks)
            PanelChecksResize();
    } else if (event->type() == QEvent::ContextMenu && (watched == PanelShow || watched == PanelInfoBottom)) {
        systemMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
