#include "display/formfullscreen.h"

#include "display/fullscreencursor.h"

#include "playback/playercontrol.h"
#include "playback/video/videosurface.h"
#include "widgets/alignlayout.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

TFormFullScreen::TFormFullScreen(PlayerControl* player, QWidget* owner, QMenu* popupMenu, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_player(player)
    , m_owner(owner)
    , m_popupMenu(popupMenu)
{
    setObjectName(QStringLiteral("FormFullScreen"));
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    m_surface = new VideoSurface(this);
    m_surface->setObjectName(QStringLiteral("FullScreenSurface"));
    alignLayout(this)->add(m_surface, Align::Client);
    if (m_owner) {
        setFont(m_owner->font());
        // Named in the taskbar as the player is, while it is up.
        connect(m_owner, &QWidget::windowTitleChanged, this, [this](const QString& title) {
            if (isVisible())
                setWindowTitle(title);
        });
    }
    auto* cursor = new FullScreenCursor(this);
    connect(m_player, &PlayerControl::Changed, cursor, [this, cursor] { cursor->SetPlaying(m_player->State() == psPlaying); });
}

void TFormFullScreen::FormShow()
{
    // The screen the main window is on, not always the first one.
    QScreen* screen = m_owner ? m_owner->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    setWindowTitle(m_owner ? m_owner->windowTitle() : QString());
    // The desktop's own full-screen state: over its panels, on the screen
    // the window stands on when it is mapped; a window manager without the
    // state still gets the screen's rectangle. Placing a window takes it out
    // of full screen: the state comes after.
    if (windowHandle())
        windowHandle()->setScreen(screen);
    setGeometry(screen->geometry());
    setWindowState(windowState() | Qt::WindowFullScreen);
}

namespace {
// How much a key or a wheel step changes the volume, how far the keys jump.
constexpr int VolumeStep = 5;
constexpr int ShortJumpMs = 5000;
constexpr int LongJumpMs = 60000;
} // namespace

bool TFormFullScreen::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    shift &= ~Qt::KeypadModifier;
    const bool plain = shift == Qt::NoModifier;
    if (key == Qt::Key_Escape)
        m_player->SetFullScreen(false);
    else if (key == Qt::Key_PageDown)
        m_player->NextEntryPoint();
    else if (key == Qt::Key_PageUp)
        m_player->PriorEntryPoint();
    // The keys other players' users reach for, as in the main window.
    else if ((key == Qt::Key_F || key == Qt::Key_F11) && plain)
        m_player->SetFullScreen(!m_player->FullScreen());
    else if (key == Qt::Key_Space && plain)
        m_player->PressPlayPause();
    else if ((key == Qt::Key_Left || key == Qt::Key_Right) && (plain || shift == Qt::ShiftModifier))
        m_player->SeekBy((key == Qt::Key_Left ? -1 : 1) * (plain ? ShortJumpMs : LongJumpMs));
    else if ((key == Qt::Key_Up || key == Qt::Key_Down) && plain)
        m_player->ChangeVolume(key == Qt::Key_Up ? VolumeStep : -VolumeStep);
    else if (key == Qt::Key_M && plain)
        m_player->ToggleMute();
    else if (key == Qt::Key_B && plain)
        m_player->CycleChannels();
    else if (key == Qt::Key_NumberSign)
        m_player->NextAudioStream();
    else if (key == Qt::Key_Home && plain)
        m_player->StartOver();
    else
        return false;
    return true;
}

void TFormFullScreen::FormHide()
{
    m_player->SetFullScreen(false);
}

void TFormFullScreen::FormDblClick()
{
    m_player->SetFullScreen(!m_player->FullScreen());
}

void TFormFullScreen::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        FormShow();
    QWidget::showEvent(event);
}

void TFormFullScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    // A hidden window keeps no name: tools that find the player by its
    // title find the main window alone.
    setWindowTitle(QString());
    FormHide();
}

void TFormFullScreen::keyPressEvent(QKeyEvent* event)
{
    // The new keys not while a modal window keeps the player's commands away.
    const int key = event->key();
    const bool designed = key == Qt::Key_Escape || key == Qt::Key_PageDown || key == Qt::Key_PageUp;
    if ((designed || !m_owner || m_owner->isEnabled()) && FormKeyDown(key, event->modifiers())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFormFullScreen::wheelEvent(QWheelEvent* event)
{
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0 && (!m_owner || m_owner->isEnabled()))
        m_player->ChangeVolume(steps * VolumeStep);
    event->accept();
}

void TFormFullScreen::mouseDoubleClickEvent(QMouseEvent* event)
{
    FormDblClick();
    event->accept();
}

void TFormFullScreen::contextMenuEvent(QContextMenuEvent* event)
{
    // Not while a modal window keeps the player's commands away.
    if (m_popupMenu && (!m_owner || m_owner->isEnabled()))
        m_popupMenu->popup(event->globalPos());
    event->accept();
}
