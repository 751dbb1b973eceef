/*
 * Paints each button picture from plain shapes on a transparent ground. glyphIcon has draw make
 * the same glyph twice, in black and in grey, and packs both pixmaps into one icon.
 */
#include "main/glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
QPixmap draw(Glyph glyph, const QColor& ink)
{
    QPixmap pm(16, 15);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    // With no outline a rectangle fills exactly its width and height: the first Pause bar takes
    // columns 4 to 6. A pen would widen it by a pixel.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    auto triangle = [&](QPointF a, QPointF b, QPointF c) { p.drawPolygon(QPolygonF{a, b, c}); };
    switch (glyph) {
    case Glyph::Play:
        triangle({5, 2}, {5, 12}, {11, 7});
        break;
    case Glyph::Pause:
        p.drawRect(4, 3, 3, 9);
        p.drawRect(9, 3, 3, 9);
        break;
    case Glyph::Stop:
        p.drawRect(4, 3, 8, 8);
        break;
    case Glyph::Prior:
        p.drawRect(2, 3, 2, 9);
        triangle({4, 7}, {9, 2}, {9, 12});
        triangle({9, 7}, {14, 2}, {14, 12});
        break;
    case Glyph::Next:
        triangle({2, 2}, {2, 12}, {7, 7});
        triangle({7, 2}, {7, 12}, {12, 7});
        p.drawRect(12, 3, 2, 9);
        break;
    case Glyph::Open:
        triangle({3, 8}, {13, 8}, {8, 3});
        p.drawRect(3, 10, 11, 2);
        break;
    case Glyph::Disc: {
        p.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath disc;
        disc.addEllipse(QRectF(1.5, 1, 13, 13));
        // The path's default odd-even fill leaves this inner circle a transparent hole.
        disc.addEllipse(QRectF(6, 5.5, 4, 4));
        // The body keeps this colour in both states; only the outline takes the ink.
        p.setBrush(QColor(160, 160, 176));
        p.setPen(QPen(ink, 1));
        p.drawPath(disc);
        break;
    }
    }
    return pm;
}
}

QIcon glyphIcon(Glyph glyph)
{
    QIcon icon;
    icon.addPixmap(draw(glyph, Qt::black), QIcon::Normal);
    icon.addPixmap(draw(glyph, QColor(128, 128, 128)), QIcon::Disabled);
    return icon;
}
