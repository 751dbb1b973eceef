// The track bar and the two time labels: the user's moves go to the player,
// and the bar shows where the player says the movie is.
#include "main/formmain.h"

#include "playback/player.h"
#include "widgets/usercommand.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QSlider>

#include <functional>
#include <utility>

namespace {
// Routes the track bar's mouse, key and focus events to the window's handlers
// before the slider acts on them; a handler that takes an event (true) keeps
// it from the slider.
class TrackBarEvents : public QObject {
public:
    explicit TrackBarEvents(std::function<bool(QEvent*)> handler)
        : handler_(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return handler_(event) || QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QEvent*)> handler_;
};
} // namespace

void TFormMain::BindTrackBarEvents()
{
    // Only the user's changes are moves: the player's own writes go through
    // ShowTrackBar, which keeps them out of here.
    connect(TrackBar, &QSlider::valueChanged, this, UserCommand(this, [this] {
        if (!trackBarByProgram_)
            TrackBarChange();
    }));
    trackBarEvents_ = std::make_unique<TrackBarEvents>([this](QEvent* event) {
        bool taken = false;
        RunUserCommand(this, [&] { taken = TrackBarEvent(event); });
        return taken;
    });
    TrackBar->installEventFilter(trackBarEvents_.get());
}

bool TFormMain::TrackBarEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        TrackBarMouseDown();
        break;
    case QEvent::MouseButtonRelease:
        TrackBarMouseUp();
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        TrackBarKeyDown(key);
        // Page Down moves toward the end, as on the track bar the
        // player was designed with; the toolkit's own goes back.
        if (key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
            TrackBar->triggerAction(key == Qt::Key_PageDown ? QAbstractSlider::SliderPageStepAdd
                                                            : QAbstractSlider::SliderPageStepSub);
            return true;
        }
        // With Shift the arrows move a minute, as they jump elsewhere in the
        // window; alone they keep the track bar's own second.
        const auto* press = static_cast<QKeyEvent*>(event);
        if ((key == Qt::Key_Left || key == Qt::Key_Right) && (press->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
            TrackBar->setValue(TrackBar->value() + (key == Qt::Key_Right ? 60 : -60));
            return true;
        }
        break;
    }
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
        QMetaObject::invokeMethod(this, UserCommand(this, [this] { TrackBarMouseUp(); }), Qt::QueuedConnection);
        break;
    case QEvent::FocusOut:
        player_.TrackBarFocusOut();
        break;
    default:
        break;
    }
    return false;
}

void TFormMain::ShowTrackBar()
{
    const TrackBarState bar = player_.TrackBar();
    QScopedValueRollback<bool> byProgram(trackBarByProgram_, true);
    TrackBar->setRange(bar.minimum, bar.maximum);
    TrackBar->setValue(bar.position);
    TrackBar->setPageStep(bar.pageStep);
    TrackBar->setEnabled(bar.enabled);
}

void TFormMain::TrackBarChange()
{
    player_.TrackBarChange(TrackBar->value());
}

void TFormMain::TrackBarMouseDown()
{
    player_.TrackBarMouseDown();
}

void TFormMain::TrackBarKeyDown(int key)
{
    player_.TrackBarKeyDown(key);
}

void TFormMain::TrackBarKeyUp(int key)
{
    player_.TrackBarKeyUp(key);
}

void TFormMain::TrackBarMouseUp()
{
    player_.TrackBarMouseUp();
}

void TFormMain::UpdateTimeLabels()
{
    const QString duration = player_.DurationText();
    if (duration.isEmpty()) {
        LabelDuration->clear();
        LabelCurrent->clear();
    } else {
        LabelDuration->setText(duration);
        LabelCurrent->setText(player_.CurrentText());
    }
}
