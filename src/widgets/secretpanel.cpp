/*
 * Draws lines of text that climb the panel, driven by a timer set to 50 ms at first. A tick moves
 * the shared offset on by one pixel and asks for a repaint, and paintEvent places the lines from
 * that offset.
 */
#include "widgets/secretpanel.h"

#include <QPainter>

TSecretPanel::TSecretPanel(QWidget* parent) : QWidget(parent)
{
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] { step(); });
}

void TSecretPanel::SetLines(const QStringList& lines)
{
    lines_ = lines;
    update();
}

void TSecretPanel::SetActive(bool on)
{
    if (active_ == on)
        return;
    active_ = on;
    offset_ = 0;
    if (on)
        timer_.start();
    else
        timer_.stop();
    update();
}

void TSecretPanel::step()
{
    // A panel 100 high with 10 lines of 15 travels 250 pixels: the offset runs from 0 to 249, then
    // starts again.
    const int travel = height() + fontMetrics().lineSpacing() * int(lines_.size());
    offset_ = travel > 0 ? (offset_ + 1) % travel : 0;
    update();
}

void TSecretPanel::paintEvent(QPaintEvent*)
{
    if (!active_)
        return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const int line = fontMetrics().lineSpacing();
    int y = height() - offset_;
    for (const QString& text : lines_) {
        if (y + line > 0 && y < height())
            // The lines are captions: "&&" stands for one ampersand.
            p.drawText(QRect(0, y, width(), line), Qt::AlignHCenter | Qt::AlignVCenter,
                       QString(text).replace(QLatin1String("&&"), QLatin1String("&")));
        y += line;
    }
}
