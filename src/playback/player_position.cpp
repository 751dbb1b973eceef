// The track bar and the two time labels: the user's moves become a seek or a
// new play from the chosen second.
#include "playback/player.h"

#include <algorithm>
#include <utility>

void Player::SetTrackBarByProgram(int minimum, int maximum, int position)
{
    // A slider's rules: a range that would be inverted holds its minimum
    // only, and the position stays inside the range.
    track_.minimum = minimum;
    track_.maximum = std::max(minimum, maximum);
    track_.position = std::clamp(position, track_.minimum, track_.maximum);
    emit TrackBarChanged();
}

void Player::SetTrackBarPageStep(int step)
{
    track_.pageStep = step;
    emit TrackBarChanged();
}

void Player::TrackBarChange(int position)
{
    track_.position = std::clamp(position, track_.minimum, track_.maximum);
    SetCloseAtEnd(false);
    if (!timerUpdating_ && movie_.isOpen()) {
        stateBeforeSeek_ = state_;
        UpdateTimeLabels();
    }
}

void Player::TrackBarMouseDown()
{
    trackDragging_ = true;
}

void Player::TrackBarKeyDown(int key)
{
    (void)key;
    trackKeyDown_ = true;
    trackDragging_ = true;
}

void Player::TrackBarKeyUp(int key)
{
    (void)key;
    trackKeyDown_ = false;
    TrackBarMouseUp();
}

void Player::TrackBarFocusOut()
{
    // A key that moved the focus away (Tab) is released elsewhere: its move
    // ends here, so the thumb follows the movie again.
    if (trackKeyDown_)
        TrackBarKeyUp(0);
}

void Player::TrackBarMouseUp()
{
    const TPlayerState before = std::exchange(stateBeforeSeek_, psClosed);
    if (before != psClosed)
        SeekMovie(TrackBarPlaceMs(), before);
    trackDragging_ = false;
    UpdateControls();
}

void Player::SeekTo(std::uint32_t placeMs)
{
    if (waitsForOpen([this, placeMs] { SeekTo(placeMs); }))
        return;
    if (!movie_.isOpen() || state_ == psClosed)
        return;
    SetCloseAtEnd(false);
    const qint64 second = qint64(placeMs) / 1000 - selStartSec_;
    SetTrackBarByProgram(track_.minimum, track_.maximum,
                         int(std::clamp<qint64>(second, track_.minimum, track_.maximum)));
    SeekMovie(std::min<std::uint32_t>(placeMs, std::uint32_t(std::max(selStopMs_, 0))), state_);
    UpdateControls();
}

void Player::SeekMovie(std::uint32_t placeMs, TPlayerState before)
{
    MemoryPlaced(placeMs);
    if (before == psPlaying) {
        Pause();
        state_ = psPlaying;
        // A selection to an end the device could not tell has not been
        // reached while the movie plays: it goes on from the new place.
        if (selToEnd_ || qint64(placeMs) < qint64(selStopMs_)) {
            ResetEndDetection();
            const MCIERROR played = PlaySelectionFrom(placeMs);
            if (played == 0)
                emit PositionJumped();
            ReportMCIError(played);
        } else {
            EndOfSelectionReached();
        }
    } else if (before == psPaused || before == psPositioned) {
        const MCIERROR sought = movie_.seek(placeMs);
        if (sought == 0) {
            positionedMs_ = placeMs;
            emit PositionJumped();
        }
        ReportMCIError(sought);
        state_ = psPositioned;
    }
}

std::uint32_t Player::PositionedPlaceMs() const
{
    // A seek from outside the window goes between the track bar's seconds.
    const std::uint32_t bar = TrackBarPlaceMs();
    return positionedMs_ >= bar && positionedMs_ - bar < 1000 && positionedMs_ <= std::uint32_t(std::max(selStopMs_, 0))
               ? positionedMs_
               : bar;
}

std::uint32_t Player::DevicePlaceMs()
{
    if (movie_.isOpen()) {
        const MciAnswer<std::uint32_t> position = movie_.position();
        if (position.error == 0)
            return position.value;
    }
    return TrackBarPlaceMs();
}

std::uint32_t Player::TrackBarPlaceMs() const
{
    // The track bar's last second is the stop rounded to whole seconds, up to
    // half a second past the movie's end: the place goes no further than the
    // stop, which the device can reach.
    const qint64 place = (qint64(track_.position) + selStartSec_) * 1000;
    return std::uint32_t(std::clamp<qint64>(place, 0, std::max<qint64>(selStopMs_, 0)));
}
