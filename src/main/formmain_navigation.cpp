// The current movie and the moves to the previous and next one, with Loop and
// the close-at-end mode of "/play".
#include "main/formmain.h"

#include <QCheckBox>
#include <QPushButton>

#include <algorithm>

void TFormMain::SelectMovie(int index)
{
    const int n = model.MovieCount();
    index = n == 0 ? -1 : std::clamp(index, 0, n - 1);
    // Entry 0 always goes on, so that a one-entry loop plays again.
    if (index == model.CurrentIndex() && model.CurrentIndex() != 0)
        return;
    // A movie being opened counts as playing: the new one takes its place.
    const bool wasPlaying = PlayerState == psPlaying || movie_.opening();
    StopPlaying();
    model.SetCurrentIndex(index);
    RefreshControls();
    {
        // The next movie opens at once: its cover would only flash.
        struct ClearSuppress {
            bool& flag;
            ~ClearSuppress() { flag = false; }
        } clear{SuppressCover};
        if (wasPlaying)
            SuppressCover = true;
        RefreshCover();
    }
    RefreshListView();
    if (wasPlaying)
        BitBtnPlayClick();
}

void TFormMain::BitBtnSkipClick(QPushButton* sender)
{
    int target = model.CurrentIndex() + 1;
    if (sender) {
        SetCloseAtEnd(false);
        target = model.CurrentIndex() + sender->property("Tag").toInt();
    } else if ((target < 0 || target >= model.MovieCount()) && CloseAtEnd) {
        // Closing stops the player, so what follows only moves the entry.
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
