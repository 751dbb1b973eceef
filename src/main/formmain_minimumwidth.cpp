// How narrow the main window may be: every control of the bottom panel at
// least as wide as it needs and none over another, whatever the screen's
// scale, the font or the language of the captions.
#include "main/formmain.h"

#include "model/checkboxlayout.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QSlider>

#include <algorithm>

namespace {
// The time labels show up to "23:59:59"; their room must not change with
// the time shown, or the window would grow as the movie plays.
int timeLabelWidth(const QLabel* label)
{
    const int around = label->width() - label->contentsRect().width() + 2 * label->margin();
    return label->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + around;
}
} // namespace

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
    // The title's line as high as its font's, descenders and all.
    const int titleHeight = std::max(LabelTitle->height(), LabelTitle->minimumSizeHint().height());
    if (LabelTitle->height() != titleHeight) {
        LabelTitle->resize(LabelTitle->width(), titleHeight);
        PanelShow->layout()->invalidate();
    }
    setMinimumWidth(ControlsMinimumWidth());
}
