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

void TFormFullScreen::FormKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Escape)
        m_player->SetFullScreen(false);
    else if (key == Qt::Key_PageDown)
        m_player->NextEntryPoint();
    else if (key == Qt::Key_PageUp)
        m_player->PriorEntryPoint();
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
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp) {
        FormKeyDown(event->key(), event->modifiers());
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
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
