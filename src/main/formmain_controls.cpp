// The refresh of the controls, the shortcut keys and the window's own options.
#include "main/formmain.h"

#include "model/checkboxlayout.h"
#include "platform/application.h"
#include "playback/player.h"
#include "widgets/systemmenu.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QWindow>

// Carries the player's state to the controls and the user's shortcuts and options back to the
// player. UpdateControls and ShowOptions copy what the player reports, while the click handlers
// pass commands on and leave the outcome to the player. The on-top option is the exception: it is
// applied here directly to whichever window is in front, the full-screen one or this one.
void TFormMain::UpdateControls()
{
    const ShownControls& c = player_.Shown();
    BitBtnPlay->setVisible(c.playShown);
    BitBtnPlay->setEnabled(c.playEnabled);
    // Exactly one of Play and Pause shows. isVisibleTo gives Play's own state even while the
    // window is hidden, when isVisible would be false and Pause would appear as well.
    BitBtnPause->setVisible(!BitBtnPlay->isVisibleTo(PanelButtons));
    BitBtnPause->setEnabled(c.pauseEnabled);
    // Comes after the buttons are shown and enabled, since a disabled button cannot take the
    // focus. 1 asks for Pause, 2 for Play.
    if (PendingFocus == 1 && BitBtnPause->isEnabled())
        BitBtnPause->setFocus();
    else if (PendingFocus == 2 && BitBtnPlay->isEnabled())
        BitBtnPlay->setFocus();
    // The request lasts for one refresh, even if its button was disabled and got no focus.
    PendingFocus = 0;
    BitBtnStop->setEnabled(c.stopEnabled);
    BitBtnPrior->setEnabled(c.priorEnabled);
    BitBtnNext->setEnabled(c.nextEnabled);
    LabelTitle->setText(c.title);
    UpdateTimeLabels();
    if (LabelPositions->text() != c.positions) {
        LabelPositions->setText(c.positions);
        KeepLabelsWhole();
    }
    // A title "Intro" with positions "2/5" gives "Intro - [2/5]"; an empty title gives the
    // designed caption.
    Application::setTitle(LabelTitle->text().isEmpty()
                              ? Caption()
                              : QStringLiteral("%1 - [%2]").arg(LabelTitle->text(), LabelPositions->text()));
    if (windowTitle() != Application::title())
        setWindowTitle(Application::title());
}

// CheckBoxOnTop is left out because its state lives in the box itself.
void TFormMain::ShowOptions()
{
    // The boxes show the player's options; a change made here is no new one.
    const QSignalBlocker full(CheckBoxFullScreen);
    const QSignalBlocker loop(CheckBoxLoop);
    const QSignalBlocker shuffle(CheckBoxShuffle);
    CheckBoxFullScreen->setChecked(player_.FullScreen());
    CheckBoxLoop->setChecked(player_.Loop());
    CheckBoxShuffle->setChecked(player_.Shuffle());
}

void TFormMain::ItemButtonsClick(QAction* sender)
{
    // A modal window disables the main window, and with it the keys.
    if (!isEnabled())
        return;
    // An action without a Tag reads as 0 and falls to the default, which does nothing.
    switch (sender->property("Tag").toInt()) {
    case tagPlayPause:
        player_.PressPlayPause();
        break;
    case tagStop:
        player_.Press(PlayerButton::Stop);
        break;
    case tagPrior:
        player_.Press(PlayerButton::Prior);
        break;
    case tagNext:
        player_.Press(PlayerButton::Next);
        break;
    default:
        break;
    }
}

void TFormMain::BitBtnOpenClick()
{
    player_.SetCloseAtEnd(false);
    emit MovieListWanted();
}

void TFormMain::ItemAboutClick()
{
    emit AboutWanted();
}

void TFormMain::CheckBoxLoopClick()
{
    player_.SetLoop(CheckBoxLoop->isChecked());
}

void TFormMain::CheckBoxOnTopClick()
{
    QWidget* target = FullScreenShown() ? fullScreenWindow_.data() : static_cast<QWidget*>(this);
    const bool onTop = CheckBoxOnTop->isChecked();
    // A hidden target goes on even when its flag already matches.
    if (target->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop && target->isVisible())
        return;
    // Changing the flag through the window handle keeps the window where it is.
    if (QWindow* w = target->windowHandle()) {
        w->setFlag(Qt::WindowStaysOnTopHint, onTop);
        // Only records the flags in the widget; setWindowFlag would hide a visible window.
        target->overrideWindowFlags(w->flags());
        if (target->isVisible())
            w->raise();
    } else {
        target->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    }
    // The main window is not brought up by this while it is hidden.
    if (target != this || isVisible())
        target->show();
}

void TFormMain::PanelTrackerResize()
{
    TrackBar->setGeometry(TrackBar->x(), TrackBar->y(), PanelTracker->width(), PanelTracker->height() - 5);
}

void TFormMain::PanelChecksResize()
{
    // The Full box stays put as the anchor; the others move only sideways.
    const CheckBoxPlaces places = checkBoxPlaces(PanelChecks->width(), CheckSpacingRatio, CheckBoxFullScreen->x());
    CheckBoxLoop->move(places.loop, CheckBoxLoop->y());
    CheckBoxOnTop->move(places.onTop, CheckBoxOnTop->y());
    CheckBoxShuffle->move(places.shuffle, CheckBoxShuffle->y());
}

void TFormMain::SystemCommand(int id)
{
    if (id == SystemAboutCommand)
        ItemAbout->trigger();
}
