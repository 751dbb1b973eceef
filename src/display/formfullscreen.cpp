#include "display/formfullscreen.h"

#include "display/fullscreenidle.h"

#include "main/formmain.h"
#include "platform/mci/videosurface.h"
#include "platform/widgets/alignlayout.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QWindow>

TFormFullScreen::TFormFullScreen(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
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
    if (FormMain) {
        setFont(FormMain->font());
        auto* idle = new FullScreenIdle(this, DesktopScreenSaver());
        connect(FormMain, &TFormMain::ControlsUpdated, idle, [idle] { idle->SetPlaying(FormMain->PlayerState == psPlaying); });
    }
}

void TFormFullScreen::FormShow()
{
    // The screen the main window is on, not always the first one.
    QScreen* screen = nullptr;
    if (FormMain)
        screen = FormMain->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    if (windowHandle())
        windowHandle()->setScreen(screen);
    setGeometry(area);
}

void TFormFullScreen::FormKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Escape || !FormMain)
        return;
    FormMain->CheckBoxFullScreen->setChecked(false);
    FormMain->CheckBoxFullScreenClick();
}

void TFormFullScreen::FormHide()
{
    if (!FormMain)
        return;
    FormMain->CheckBoxFullScreen->setChecked(false);
    FormMain->CheckBoxFullScreenClick();
}

void TFormFullScreen::FormDblClick()
{
    if (FormMain)
        FormMain->CheckBoxFullScreen->setChecked(!FormMain->CheckBoxFullScreen->isChecked());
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
    if (!event->spontaneous())
        FormHide();
}

void TFormFullScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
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
    if (FormMain && FormMain->isEnabled())
        FormMain->PopupMenu->popup(event->globalPos());
    event->accept();
}
