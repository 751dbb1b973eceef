#include "widgets/picturedecode.h"

#include "platform/safefile.h"

#include <QFile>
#include <QImageReader>

#include <unistd.h>

namespace {
// Decoders may use a little more than the picture itself while they work.
constexpr int allocationLimitMB = 256;

// The file opened for a decoder, by its bytes and only as a regular file: a
// pipe or a device named as a cover would block the decoder for ever.
QString openPicture(const QByteArray& fileName, QFile& file, QImageReader& reader, GraphicKind* kind)
{
    const QByteArray format = pictureFormatFor(fileName, kind);
    if (format.isEmpty())
        return QStringLiteral("Unknown picture file extension");
    const int fd = OpenRegularFile(fileName);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return QStringLiteral("Cannot open the picture file");
    }
    reader.setDevice(&file);
    reader.setFormat(format);
    reader.setDecideFormatFromContent(false);
    reader.setAllocationLimit(allocationLimitMB);
    if (!reader.canRead())
        return reader.errorString();
    return QString();
}

bool tooManyPixels(QSize size)
{
    return qint64(size.width()) * size.height() > TPicture::maxPixels;
}

// The size to decode at, or an invalid size for the picture's own.
QSize targetSize(QSize own, QSize bound)
{
    const bool bounded = !bound.isEmpty();
    const bool overBound = bounded && (own.width() > bound.width() || own.height() > bound.height());
    if (!overBound && !tooManyPixels(own))
        return QSize();
    QSize fit = bounded ? bound : QSize(TPicture::maxSide, TPicture::maxSide);
    if (tooManyPixels(own))
        fit = fit.boundedTo(QSize(TPicture::maxSide, TPicture::maxSide));
    return own.scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}
} // namespace

DecodedPicture DecodePicture(const QByteArray& fileName, QSize bound)
{
    DecodedPicture out;
    QFile file;
    QImageReader reader;
    out.error = openPicture(fileName, file, reader, &out.kind);
    if (!out.error.isEmpty()) {
        out.kind = GraphicKind::None;
        return out;
    }
    out.ownSize = reader.size();
    QSize target;
    if (out.ownSize.isValid()) {
        target = targetSize(out.ownSize, bound);
        if (target.isValid()) {
            if (reader.supportsOption(QImageIOHandler::ScaledSize))
                reader.setScaledSize(target);
            else if (tooManyPixels(out.ownSize))
                out.error = QStringLiteral("Picture too large");
        }
    }
    if (out.error.isEmpty())
        out.image = reader.read();
    if (out.image.isNull()) {
        if (out.error.isEmpty())
            out.error = reader.errorString();
        out.kind = GraphicKind::None;
        return out;
    }
    if (!out.ownSize.isValid())
        out.ownSize = out.image.size();
    // Decoders that cannot reduce, or that stop short of the size asked.
    const QSize wanted = target.isValid() ? target : targetSize(out.ownSize, bound);
    if (wanted.isValid() && out.image.size() != wanted)
        out.image = out.image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return out;
}

QString PictureFileProblem(const QByteArray& fileName)
{
    QFile file;
    QImageReader reader;
    const QString problem = openPicture(fileName, file, reader, nullptr);
    if (!problem.isEmpty())
        return problem;
    const QSize own = reader.size();
    if (!own.isValid() && reader.supportsOption(QImageIOHandler::Size))
        return QStringLiteral("The picture's header cannot be read");
    if (own.isValid() && tooManyPixels(own) && !reader.supportsOption(QImageIOHandler::ScaledSize))
        return QStringLiteral("Picture too large");
    return QString();
}
