/*
 * Renders the SVG from the program's resources onto a transparent square, afresh for each icon
 * size rather than by scaling one bitmap.
 */
#include "about/programpicture.h"

#include <QPainter>
#include <QSvgRenderer>

QPixmap ProgramPicture(int size, qreal devicePixelRatio)
{
    // Size 24 at ratio 1.5 gives 36 pixels; the floor of 1 keeps the image from being empty.
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/dist/icons/merlodisc.svg"));
    QPainter p(&image);
    svg.render(&p, QRectF(0, 0, pixels, pixels));
    p.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(ProgramPicture(size));
    return icon;
}
