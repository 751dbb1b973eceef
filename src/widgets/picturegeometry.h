#pragma once
// Where a picture goes inside its control, worked out without a widget.
// Rectangles are Qt rectangles; "right" and "bottom" below mean the first
// pixel past the edge (x + width, y + height).
#include <QList>
#include <QRect>
#include <QSize>

struct PictureLayout {
    bool stretch = false;
    bool center = false;
    bool maintainAspect = false;
};

// The rectangle the picture is drawn into when the control is not tiled.
// With stretch and aspect kept it is symmetric about the control's centre,
// so it may start at -1 when the control's extent is odd.
QRect calcPictureRect(QSize control, QSize picture, const PictureLayout& layout);

// The areas beside the picture rectangle painted in the aspect colour: left
// and right when the picture starts right of 0, above and below when it
// starts below 0. Empty areas are left out.
QList<QRect> aspectBands(const QRect& picture, QSize control);

// The tile cells that meet a clip rectangle, anchored at the control's
// origin: columns [firstColumn, endColumn), rows [firstRow, endRow).
struct TileCells {
    int firstColumn = 0;
    int endColumn = 0;
    int firstRow = 0;
    int endRow = 0;
    QSize tile;

    bool isEmpty() const { return endColumn <= firstColumn || endRow <= firstRow; }
    qint64 count() const { return isEmpty() ? 0 : qint64(endColumn - firstColumn) * (endRow - firstRow); }
    QPoint origin(int column, int row) const { return {column * tile.width(), row * tile.height()}; }
};
TileCells tileCells(const QRect& clip, QSize tile);
