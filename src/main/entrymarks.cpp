/*
 * Draws short upright marks on a see-through child widget laid over a slider, at places given as
 * fractions of its length. SetPlaces keeps the places and shows the overlay only when there are
 * some; painting asks MarkX for the column of each. An event filter on the slider keeps the
 * overlay at the slider's size.
 */
#include "main/entrymarks.h"

#include <QEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace {
constexpr int markHeight = 4;
} // namespace

EntryMarks::EntryMarks(QSlider* bar) : QWidget(bar), bar_(bar)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(bar->rect());
    bar->installEventFilter(this);
    hide();
}

void EntryMarks::SetPlaces(const QList<double>& places)
{
    // Compared by hand: Qt's own comparison hands an empty list's null data to memcmp.
    if (std::equal(places.cbegin(), places.cend(), places_.cbegin(), places_.cend()))
        return;
    places_ = places;
    setVisible(!places_.isEmpty());
    update();
}

int EntryMarks::MarkX(double place) const
{
    // Where the handle's middle stands at that place, as the style puts it.
    QStyleOptionSlider option;
    option.initFrom(bar_);
    option.orientation = bar_->orientation();
    option.minimum = 0;
    option.maximum = 1000000;
    // A range of its own, finer than the bar's whole steps, keeps marks exact: place 0.25 becomes
    // 250000 whatever the bar's minimum and maximum.
    option.sliderPosition = int(std::lround(place * option.maximum));
    option.sliderValue = option.sliderPosition;
    // An inverted bar in a right-to-left layout is turned twice, so it runs from the left again.
    option.upsideDown = bar_->invertedAppearance() != (option.direction == Qt::RightToLeft);
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    const QRect handle = bar_->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar_);
    return handle.center().x();
}

bool EntryMarks::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == bar_ && event->type() == QEvent::Resize) {
        setGeometry(bar_->rect());
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void EntryMarks::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    const int bottom = height() - 1;
    for (double place : places_) {
        const int x = MarkX(place);
        // Both ends are drawn: at height 20 the line covers rows 16 to 19, markHeight pixels.
        painter.drawLine(x, bottom - markHeight + 1, x, bottom);
    }
}
