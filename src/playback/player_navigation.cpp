// The current movie and the moves to the previous and next one, with Loop and
// the close-at-end mode of "/play".
#include "playback/player.h"

#include <QScopedValueRollback>

#include <algorithm>

void Player::SelectMovie(int index)
{
    const int n = model_.MovieCount();
    index = n == 0 ? -1 : std::clamp(index, 0, n - 1);
    // Entry 0 always goes on, so that a one-entry loop plays again.
    if (index == model_.CurrentIndex() && model_.CurrentIndex() != 0)
        return;
    // A movie being opened counts as playing: the new one takes its place.
    const bool wasPlaying = state_ == psPlaying || movie_.opening();
    StopPlaying();
    model_.SetCurrentIndex(index);
    RefreshControls();
    {
        // The next movie opens at once: its cover would only flash.
        QScopedValueRollback<bool> suppress(suppressCover_, suppressCover_ || wasPlaying);
        RefreshCover();
    }
    RefreshListView();
    if (wasPlaying)
        Play();
}

int Player::LoopedTarget(int target) const
{
    if (!loop_)
        return target;
    if (target < 0)
        return model_.MovieCount() - 1;
    if (target >= model_.MovieCount())
        return 0;
    return target;
}

void Player::Skip(int step)
{
    SetCloseAtEnd(false);
    if (discNav_->Active()) {
        discNav_->Follow(step < 0 ? DiscNavigator::Target::Previous : DiscNavigator::Target::Next);
        return;
    }
    SelectMovie(LoopedTarget(model_.CurrentIndex() + step));
}

void Player::AutoNext()
{
    const int target = model_.CurrentIndex() + 1;
    if ((target < 0 || target >= model_.MovieCount()) && closeAtEnd_) {
        // Closing stops the player, so what follows only moves the entry.
        emit CloseWanted();
    }
    SelectMovie(LoopedTarget(target));
}
