// The refresh of the controls, the shortcut keys and the window's own options.
#include "main/formmain.h"

#include "platform/application.h"
#include "model/checkboxlayout.h"
#include "model/displaytext.h"
#include "widgets/systemmenu.h"

#include <QAction>
#include <QDialog>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QWindow>

void TFormMain::UpdateControls()
{
    const int n = model.MovieCount();
    const int i = model.CurrentIndex();
    const TPlayerState s = PlayerState;
    const bool loop = CheckBoxLoop->isChecked();

    BitBtnPlay->setVisible(s != psPlaying);
    BitBtnPlay->setEnabled(n > 0 && s != psPlaying);
    BitBtnPause->setVisible(!BitBtnPlay->isVisibleTo(PanelButtons));
    BitBtnPause->setEnabled(n > 0 && s == psPlaying);
    if (PendingFocus == 1 && BitBtnPause->isEnabled())
        BitBtnPause->setFocus();
    else if (PendingFocus == 2 && BitBtnPlay->isEnabled())
        BitBtnPlay->setFocus();
    PendingFocus = 0;
    BitBtnStop->setEnabled(n > 0 && (s != psClosed || movie_.opening()));
    BitBtnPrior->setEnabled(n > 0 && (i > 0 || loop));
    BitBtnNext->setEnabled(n > 0 && (i < n - 1 || loop));
    LabelTitle->setText(DisplayText(model.GetMovieField(i, mfTitle)));
    UpdateTimeLabels();
    LabelPositions->setText(n < 1 ? QString() : QString::asprintf("%d/%d", i + 1, n));
    Application::setTitle(LabelTitle->text().isEmpty()
                              ? Caption()
                              : QStringLiteral("%1 - [%2]").arg(LabelTitle->text(), LabelPositions->text()));
    if (windowTitle() != Application::title())
        setWindowTitle(Application::title());
    emit ControlsUpdated();
}

void TFormMain::ItemButtonsClick(QAction* sender)
{
    // A modal window disables the main window, and with it the keys.
    if (!isEnabled())
        return;
    switch (sender->property("Tag").toInt()) {
    case tagPlayPause:
        if (BitBtnPlay->isVisibleTo(PanelButtons) && BitBtnPlay->isEnabled())
            BitBtnPlayClick();
        else if (BitBtnPause->isVisibleTo(PanelButtons) && BitBtnPause->isEnabled())
            BitBtnPauseClick();
        break;
    case tagStop:
        if (BitBtnStop->isEnabled())
            BitBtnStopClick();
        break;
    case tagPrior:
        if (BitBtnPrior->isEnabled())
            BitBtnSkipClick(BitBtnPrior);
        break;
    case tagNext:
        if (BitBtnNext->isEnabled())
            BitBtnSkipClick(BitBtnNext);
        break;
    default:
        break;
    }
}

void TFormMain::BitBtnOpenClick()
{
    SetCloseAtEnd(false);
    emit MovieListWanted();
}

void TFormMain::ItemAboutClick()
{
    emit AboutWanted();
}

void TFormMain::CheckBoxLoopClick()
{
    UpdateControls();
}

void TFormMain::CheckBoxOnTopClick()
{
    QWidget* target = FullScreenShown() ? fullScreenWindow_.data() : static_cast<QWidget*>(this);
    const bool onTop = CheckBoxOnTop->isChecked();
    if (target->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop && target->isVisible())
        return;
    // Changing the flag through the window handle keeps the window where it is.
    if (QWindow* w = target->windowHandle()) {
        w->setFlag(Qt::WindowStaysOnTopHint, onTop);
        target->overrideWindowFlags(w->flags());
        if (target->isVisible())
            w->raise();
    } else {
        target->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    }
    if (target != this || isVisible())
        target->show();
}

void TFormMain::PanelTrackerResize()
{
    TrackBar->setGeometry(TrackBar->x(), TrackBar->y(), PanelTracker->width(), PanelTracker->height() - 5);
}

void TFormMain::PanelChecksResize()
{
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
