// How narrow the main window may be: every control of the bottom panel at
// least as wide as it needs and none over another, whatever the screen's
// scale, the font or the language of the captions.
#include "main/formmain.h"

#include "model/checkboxlayout.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QSlider>
#include <QString>

#include <algorithm>

namespace {
// The time labels show up to "23:59:59"; their room must not change with
// the time shown, or the window would grow as the movie plays.
int textWidth(const QLabel* label, const QString& text)
{
    const int around = label->width() - label->contentsRect().width() + 2 * label->margin();
    return label->fontMetrics().horizontalAdvance(text) + around;
}

int timeLabelWidth(const QLabel* label)
{
    return textWidth(label, QStringLiteral("00:00:00"));
}

// The widths the design gives the duration and the positions.
constexpr int DesignedDurationWidth = 51;
constexpr int DesignedPositionsWidth = 80;
} // namespace

void TFormMain::KeepLabelsWhole()
{
    // The positions as wide as their text, "10000000/10000000" too; the
    // duration as wide as the longest time. Both at least as the design has them.
    const int positions = std::max(DesignedPositionsWidth, textWidth(LabelPositions, LabelPositions->text()));
    const int duration = std::max(DesignedDurationWidth, timeLabelWidth(LabelDuration));
    if (LabelPositions->width() == positions && LabelDuration->width() == duration)
        return;
    LabelPositions->resize(positions, LabelPositions->height());
    LabelDuration->resize(duration, LabelDuration->height());
    // The current time takes what the two leave, at once.
    PanelInfoBottom->layout()->setGeometry(PanelInfoBottom->rect());
    setMinimumWidth(ControlsMinimumWidth());
}

int TFormMain::ControlsMinimumWidth() const
{
    // Only the docked Client controls stretch with the window: the window
    // needs what is around each of them now plus what each of them needs.
    const int window = width();
    const int boxes[4] = {CheckBoxFullScreen->width(), CheckBoxLoop->width(), CheckBoxOnTop->width(),
                          CheckBoxShuffle->width()};
    const int checksMargin = PanelChecks->width() - 1 - PanelChecks->contentsRect().right();
    const int checks = checkBoxesMinimumWidth(boxes, CheckSpacingRatio, CheckBoxFullScreen->x(), checksMargin);
    const int tracker = TrackBar->minimumSizeHint().width();
    const int current = timeLabelWidth(LabelCurrent);
    return std::max({window - PanelChecks->width() + checks, window - PanelTracker->width() + tracker,
                     window - LabelCurrent->width() + current});
}

void TFormMain::KeepControlsReadable()
{
    // Each box as large as its caption, in whatever language and font, and
    // no larger: a box wider than its caption would lie over the next one.
    for (QCheckBox* box : {CheckBoxFullScreen, CheckBoxLoop, CheckBoxOnTop, CheckBoxShuffle})
        box->resize(box->sizeHint());
    KeepLabelsWhole();
    // The title's line as high as its font's, descenders and all.
    const int titleHeight = std::max(LabelTitle->height(), LabelTitle->minimumSizeHint().height());
    if (LabelTitle->height() != titleHeight) {
        LabelTitle->resize(LabelTitle->width(), titleHeight);
        PanelShow->layout()->invalidate();
    }
    setMinimumWidth(ControlsMinimumWidth());
}
