/*
 * Draws an optional border line and sunken bevel, and reserves room for them as contents margins.
 * The setters store their value and go through updateMargins(), which also schedules the repaint.
 */
#include "widgets/panel.h"

#include <QPainter>

TPanel::TPanel(QWidget* parent, const char* name) : QFrame(parent)
{
    setObjectName(QString::fromLatin1(name));
    setFrameShape(QFrame::NoFrame);
}

void TPanel::setBevelInnerLowered(bool on)
{
    bevelInner_ = on;
    updateMargins();
}

void TPanel::setBorderWidth(int width)
{
    borderWidth_ = width;
    updateMargins();
}

void TPanel::setSingleBorder(bool on)
{
    singleBorder_ = on;
    updateMargins();
}

void TPanel::updateMargins()
{
    // A border width of 4 with both lines gives 4 + 1 + 1 = 6.
    const int m = borderWidth_ + (bevelInner_ ? 1 : 0) + (singleBorder_ ? 1 : 0);
    setContentsMargins(m, m, m, m);
    update();
}

void TPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!bevelInner_ && !singleBorder_)
        return;
    QPainter p(this);
    // A one-pixel outline reaches one pixel beyond its rectangle at the right and bottom, and
    // would be cut off there.
    QRect r = rect().adjusted(0, 0, -1, -1);
    if (singleBorder_) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawRect(r);
        r.adjust(1, 1, -1, -1);
    }
    if (bevelInner_) {
        // With both lines and a width of 4, the left bevel line falls at 1 + 4 = 5, just outside
        // the contents.
        r.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
}
