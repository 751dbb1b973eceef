#pragma once
// Reading the screen from outside the programs a benchmark measures: the
// clips show a red quarter (and, where they change, a blue one) that a few
// pixels of the screen tell apart.
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>

#include <optional>

namespace benchscreen {
inline bool isRed(QRgb p)
{
    return qRed(p) > 190 && qGreen(p) < 70 && qBlue(p) < 70;
}
inline bool isBlue(QRgb p)
{
    return qBlue(p) > 190 && qRed(p) < 70 && qGreen(p) < 70;
}

inline QImage grab(const QRect& r)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

// Every pixel of the spot passes the test.
inline bool all(const QRect& spot, bool (*test)(QRgb))
{
    const QImage at = grab(spot);
    if (at.isNull())
        return false;
    for (int y = 0; y < at.height(); ++y)
        for (int x = 0; x < at.width(); ++x)
            if (!test(at.pixel(x, y)))
                return false;
    return true;
}

// A small spot inside a red area of at least 80x80 on the whole screen now,
// if there is one. A moving pattern may hold some red, but no area that large.
inline std::optional<QRect> redQuarterSpot()
{
    const QImage screen = grab(QGuiApplication::primaryScreen()->geometry());
    auto redAt = [&](int x, int y) { return screen.rect().contains(x, y) && isRed(screen.pixel(x, y)); };
    for (int y = 0; y < screen.height(); y += 4)
        for (int x = 0; x < screen.width(); x += 4) {
            bool block = true;
            for (int dy = 0; block && dy <= 80; dy += 10)
                for (int dx = 0; block && dx <= 80; dx += 10)
                    block = redAt(x + dx, y + dy);
            if (block)
                return QRect(x + 38, y + 38, 5, 5);
        }
    return std::nullopt;
}
} // namespace benchscreen
