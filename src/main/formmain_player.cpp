// The player commands. Playback itself is not wired in yet: the commands keep
// the designed refresh so that the window stays consistent.
#include "main/formmain.h"

#include <QCheckBox>
#include <QPushButton>

#include <algorithm>

void TFormMain::BitBtnPlayClick()
{
}

void TFormMain::BitBtnPauseClick()
{
    SetCloseAtEnd(false);
}

void TFormMain::BitBtnStopClick()
{
    SetCloseAtEnd(false);
    model.ClearPlayedMarks();
    UpdateControls();
}

void TFormMain::BitBtnSkipClick(QPushButton* sender)
{
    int target = model.CurrentIndex() + 1;
    if (sender) {
        SetCloseAtEnd(false);
        target = model.CurrentIndex() + sender->property("Tag").toInt();
    } else if ((target < 0 || target >= model.MovieCount()) && CloseAtEnd) {
        close();
    }
    if (CheckBoxLoop->isChecked()) {
        if (target < 0)
            target = model.MovieCount() - 1;
        else if (target >= model.MovieCount())
            target = 0;
    }
    SelectMovie(target);
}

void TFormMain::SelectMovie(int index)
{
    const int n = model.MovieCount();
    index = n == 0 ? -1 : std::clamp(index, 0, n - 1);
    if (index == model.CurrentIndex() && model.CurrentIndex() != 0)
        return;
    model.SetCurrentIndex(index);
    UpdateControls();
    UpdateList(false);
}

void TFormMain::BitBtnVideoCDClick()
{
    SetCloseAtEnd(false);
}

void TFormMain::UpdateTimeLabels()
{
}
