#pragma once
// Reading a picture file for showing, apart from any control: the work that
// may run on any thread.
#include "widgets/picture.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

struct DecodedPicture {
    QImage image;   // null when the file cannot be shown
    GraphicKind kind = GraphicKind::None;
    QSize ownSize;  // the picture's own size, before any reduction
    QString error;  // why there is no image
};

// The picture in fileName, its decoder chosen by the extension, no larger
// than bound (keeping its proportions; an empty bound leaves its own size).
// A decoder that can reduce while decoding does so; otherwise the decoded
// picture is reduced. Pictures are never enlarged. Beyond TPicture::maxPixels
// a picture is reduced to TPicture::maxSide, or refused where the decoder
// cannot reduce it.
DecodedPicture DecodePicture(const QByteArray& fileName, QSize bound);

// Why the file cannot be shown as far as its header tells (empty when it
// looks like a picture that can be shown): cheap, nothing is decoded.
QString PictureFileProblem(const QByteArray& fileName);
