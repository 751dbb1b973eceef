/*
 * Works out where a picture lands in its control, which strips beside it are left over, and which
 * tiles a clip touches. The rectangle from calcPictureRect is the kind aspectBands takes;
 * tileCells stands apart and serves tiled drawing. The functions keep no state, and edges are
 * exclusive throughout.
 */
#include "widgets/picturegeometry.h"

#include "model/checkboxlayout.h"

namespace {
QRect fromEdges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// C++ division truncates towards zero, so an inexact negative quotient is lowered by one: -5 / 4
// gives -1 and becomes -2. Cells left of the origin depend on this.
int floorDiv(int a, int b)
{
    const int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int ceilDiv(int a, int b)
{
    return -floorDiv(-a, b);
}
} // namespace

QRect calcPictureRect(QSize control, QSize picture, const PictureLayout& layout)
{
    const int w = control.width();
    const int h = control.height();
    const int pw = picture.width();
    const int ph = picture.height();
    if (!layout.stretch) {
        if (layout.center)
            return QRect((w - pw) / 2, (h - ph) / 2, pw, ph);
        return QRect(0, 0, pw, ph);
    }
    const QRect client(0, 0, w, h);
    if (!layout.maintainAspect || pw == 0 || ph == 0)
        return client;
    // The ratios are compared in single precision, as the picture's own
    // proportions are; an empty control gives infinite ratios, not a fault.
    const float a = float(double(pw) / double(w));
    const float b = float(double(ph) / double(h));
    if (a > b) {
        // The wider ratio fills the width. A 200x100 picture in a 100x100 control has a = 2 and b
        // = 1, so half is 25 and the picture spans rows 25 to 75.
        const int half = roundHalfEven(double(ph) / double(a) * 0.5);
        return fromEdges(0, h / 2 - half, w, h / 2 + half);
    }
    const int half = roundHalfEven(double(pw) / double(b) * 0.5);
    return fromEdges(w / 2 - half, 0, w / 2 + half, h);
}

QList<QRect> aspectBands(const QRect& picture, QSize control)
{
    const int left = picture.x();
    const int top = picture.y();
    const int right = picture.x() + picture.width();
    const int bottom = picture.y() + picture.height();
    QList<QRect> bands;
    auto add = [&bands](const QRect& r) {
        if (r.width() > 0 && r.height() > 0)
            bands.append(r);
    };
    if (left > 0) {
        add(fromEdges(0, top, left, bottom));
        add(fromEdges(right, top, control.width(), bottom));
    }
    if (top > 0) {
        add(fromEdges(left, 0, right, top));
        add(fromEdges(left, bottom, right, control.height()));
    }
    return bands;
}

TileCells tileCells(const QRect& clip, QSize tile)
{
    TileCells cells;
    cells.tile = tile;
    if (tile.width() <= 0 || tile.height() <= 0 || clip.width() <= 0 || clip.height() <= 0)
        return cells;
    cells.firstColumn = floorDiv(clip.x(), tile.width());
    // Rounding up keeps a partly covered last tile: a clip ending at 65 with tiles of 32 gives 3.
    cells.endColumn = ceilDiv(clip.x() + clip.width(), tile.width());
    cells.firstRow = floorDiv(clip.y(), tile.height());
    cells.endRow = ceilDiv(clip.y() + clip.height(), tile.height());
    return cells;
}
