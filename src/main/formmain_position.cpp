// The track bar and the two time labels: the user's moves become a seek or a
// new play from the chosen second.
#include "main/formmain.h"

#include "model/movietime.h"
#include "model/timetext.h"

#include <algorithm>

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <functional>
#include <utility>

namespace {
// Routes the track bar's mouse, key and focus events to the window's handlers
// before the slider acts on them.
class TrackBarEvents : public QObject {
public:
    explicit TrackBarEvents(std::function<void(QEvent*)> handler)
        : handler_(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        handler_(event);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QEvent*)> handler_;
};
} // namespace

void TFormMain::BindTrackBarEvents()
{
    // Only the user's changes are moves: the program's own writes go through
    // SetTrackBarByProgram, which keeps them out of here.
    connect(TrackBar, &QSlider::valueChanged, this, [this] {
        if (!trackBarByProgram_)
            TrackBarChange();
    });
    trackBarEvents_ = std::make_unique<TrackBarEvents>([this](QEvent* event) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            TrackBarMouseDown();
            break;
        case QEvent::MouseButtonRelease:
            TrackBarMouseUp();
            break;
        case QEvent::KeyPress:
            TrackBarKeyDown(static_cast<QKeyEvent*>(event)->key());
            break;
        case QEvent::KeyRelease: {
            // A held key repeats presses; the move ends at the real release.
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat())
                TrackBarKeyUp(key->key());
            break;
        }
        case QEvent::Wheel:
            // A wheel step is a whole move: it ends once the slider has taken it.
            TrackBarMouseDown();
            QMetaObject::invokeMethod(this, [this] { TrackBarMouseUp(); }, Qt::QueuedConnection);
            break;
        case QEvent::FocusOut:
            // A key that moved the focus away (Tab) is released elsewhere:
            // its move ends here, so the thumb follows the movie again.
            if (trackKeyDown_)
                TrackBarKeyUp(0);
            break;
        default:
            break;
        }
    });
    TrackBar->installEventFilter(trackBarEvents_.get());
}

void TFormMain::SetTrackBarByProgram(int minimum, int maximum, int position)
{
    const bool was = trackBarByProgram_;
    trackBarByProgram_ = true;
    TrackBar->setRange(minimum, maximum);
    TrackBar->setValue(position);
    trackBarByProgram_ = was;
}

void TFormMain::TrackBarChange()
{
    SetCloseAtEnd(false);
    if (!TimerUpdating && movie_.isOpen()) {
        StateBeforeSeek = PlayerState;
        UpdateTimeLabels();
    }
}

void TFormMain::TrackBarMouseDown()
{
    TrackDragging = true;
}

void TFormMain::TrackBarKeyDown(int key)
{
    (void)key;
    trackKeyDown_ = true;
    TrackDragging = true;
}

void TFormMain::TrackBarKeyUp(int key)
{
    (void)key;
    trackKeyDown_ = false;
    TrackBarMouseUp();
}

void TFormMain::TrackBarMouseUp()
{
    const TPlayerState before = std::exchange(StateBeforeSeek, psClosed);
    if (before != psClosed)
        SeekMovie(TrackBarPlaceMs(), before);
    TrackDragging = false;
    UpdateControls();
}

void TFormMain::SeekTo(std::uint32_t placeMs)
{
    if (!movie_.isOpen() || PlayerState == psClosed)
        return;
    SetCloseAtEnd(false);
    const qint64 second = qint64(placeMs) / 1000 - SelStartSec;
    SetTrackBarByProgram(TrackBar->minimum(), TrackBar->maximum(),
                         int(std::clamp<qint64>(second, TrackBar->minimum(), TrackBar->maximum())));
    SeekMovie(std::min<std::uint32_t>(placeMs, std::uint32_t(std::max(SelStopMs, 0))), PlayerState);
    UpdateControls();
}

void TFormMain::SeekMovie(std::uint32_t placeMs, TPlayerState before)
{
    if (before == psPlaying) {
        BitBtnPauseClick();
        PlayerState = psPlaying;
        // A selection to an end the device could not tell has not been
        // reached while the movie plays: it goes on from the new place.
        if (SelToEnd || qint64(placeMs) < qint64(SelStopMs)) {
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
        PlayerState = psPositioned;
    }
}

std::uint32_t TFormMain::PositionedPlaceMs() const
{
    // A seek from outside the window goes between the track bar's seconds.
    const std::uint32_t bar = TrackBarPlaceMs();
    return positionedMs_ >= bar && positionedMs_ - bar < 1000 && positionedMs_ <= std::uint32_t(std::max(SelStopMs, 0))
               ? positionedMs_
               : bar;
}

std::uint32_t TFormMain::DevicePlaceMs()
{
    if (movie_.isOpen()) {
        const MciAnswer<std::uint32_t> position = movie_.position();
        if (position.error == 0)
            return position.value;
    }
    return TrackBarPlaceMs();
}

std::uint32_t TFormMain::TrackBarPlaceMs() const
{
    // The track bar's last second is the stop rounded to whole seconds, up to
    // half a second past the movie's end: the place goes no further than the
    // stop, which the device can reach.
    const qint64 place = (qint64(TrackBar->value()) + SelStartSec) * 1000;
    return std::uint32_t(std::clamp<qint64>(place, 0, std::max<qint64>(SelStopMs, 0)));
}

void TFormMain::UpdateTimeLabels()
{
    if (PlayerState == psPaused || PlayerState == psPlaying || PlayerState == psPositioned) {
        LabelDuration->setText(FormatMovieTime(SecondsToTime(SelStopSec - SelStartSec)));
        LabelCurrent->setText(FormatMovieTime(SecondsToTime(TrackBar->value())));
    } else {
        LabelDuration->clear();
        LabelCurrent->clear();
    }
}

QString TFormMain::FormatMovieTime(double time)
{
    return ::FormatMovieTime(time);
}
