#pragma once
// The test clip "quadrants.mpg" shows red top left, lime top right, blue
// bottom left and yellow bottom right (and a small white square moving along
// the middle). A picture of it that is upside down, mirrored or turned shows
// another colour in at least one corner.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include "testsupport.h"

// Empty when the picture (or its part area, stretched to any size) shows the
// four colours in their places; otherwise what is wrong.
inline QString quadrantFault(const QImage& picture, QRect area = QRect())
{
    if (picture.isNull())
        return QStringLiteral("no picture");
    if (area.isNull())
        area = picture.rect();
    struct Corner {
        const char* name;
        double x, y;
        QRgb colour;
    };
    const Corner corners[] = {{"top left", 0.25, 0.25, qRgb(255, 0, 0)},
                              {"top right", 0.75, 0.25, qRgb(0, 255, 0)},
                              {"bottom left", 0.25, 0.75, qRgb(0, 0, 255)},
                              {"bottom right", 0.75, 0.75, qRgb(255, 255, 0)}};
    for (const Corner& c : corners) {
        const QPoint p(area.x() + int(area.width() * c.x), area.y() + int(area.height() * c.y));
        const QRgb got = picture.pixel(p);
        if (!isColour(got, c.colour, 70))
            return QStringLiteral("%1 at (%2,%3) is %4, not %5")
                .arg(QLatin1String(c.name))
                .arg(p.x())
                .arg(p.y())
                .arg(QColor(got).name(), QColor(c.colour).name());
    }
    return QString();
}
