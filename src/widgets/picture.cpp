/*
 * Holds one decoded image and tells listeners when it changes. The image is copied from another
 * TPicture, handed over ready by setDecoded(), or decoded in the calling thread by loadFromFile(),
 * in one read or in bands. These paths meet in setGraphic(), which stores image and kind, drops
 * the cached masked copy and emits changed(). Loading reports failure by throwing Exception.
 */
#include "widgets/picture.h"

#include "widgets/picturedecode.h"

#include "platform/exception.h"
#include "platform/safefile.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <unistd.h>

namespace {
// Pictures with at least this many rows are shown band by band as they are
// decoded, where the decoder can cut bands out.
constexpr int incrementalRows = 1024;
constexpr int incrementalBands = 4;
// Decoders may use a little more than the picture itself while they work.
constexpr int allocationLimitMB = 256;

QString extensionOf(const QByteArray& fileName)
{
    const QString name = QFile::decodeName(fileName);
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name starts no extension: in "/a.b/cover" the last dot is at 2 and the
    // last slash at 4, so the result is empty.
    if (dot < 0 || dot < slash)
        return QString();
    return name.mid(dot + 1).toLower();
}
} // namespace

QByteArray pictureFormatFor(const QByteArray& fileName, GraphicKind* kind)
{
    const QString ext = extensionOf(fileName);
    struct Entry { const char* ext; const char* format; GraphicKind kind; };
    // Metafiles have no decoder on this platform: they load as failures.
    static const Entry table[] = {
        {"bmp", "bmp", GraphicKind::Bitmap},
        {"ico", "ico", GraphicKind::Icon},
        {"jpg", "jpeg", GraphicKind::Jpeg},
        {"jpeg", "jpeg", GraphicKind::Jpeg},
        {"gif", "gif", GraphicKind::Gif},
        {"png", "png", GraphicKind::Png},
        {"webp", "webp", GraphicKind::Webp},
    };
    // Most decoders are image plugins, WebP's in a package of its own.
    static const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    for (const Entry& e : table) {
        // An extension in the table still counts as unknown when Qt has no decoder for its format,
        // and the caller then gets an empty name and kind None.
        if (ext == QLatin1String(e.ext) && readable.contains(e.format)) {
            if (kind)
                *kind = e.kind;
            return e.format;
        }
    }
    if (kind)
        *kind = GraphicKind::None;
    return QByteArray();
}

TPicture::TPicture(QObject* parent) : QObject(parent) {}

bool TPicture::transparent() const
{
    if (m_kind == GraphicKind::Icon || m_kind == GraphicKind::Metafile)
        return m_image.hasAlphaChannel();
    return m_transparent;
}

// No changed() is emitted: TImageEx::PictureChanged() calls this while handling that signal, and
// another would run it again.
void TPicture::setTransparent(bool on)
{
    if (m_transparent == on)
        return;
    m_transparent = on;
    m_masked = QImage();
}

QImage TPicture::drawable() const
{
    if (!m_transparent || m_image.isNull() || m_image.hasAlphaChannel() || m_kind == GraphicKind::Icon
        || m_kind == GraphicKind::Metafile)
        return m_image;
    if (m_masked.isNull()) {
        QImage argb = m_image.convertToFormat(QImage::Format_ARGB32);
        // The comparison is exact. If the corner is 0xFFFFFFFF, pixels of that value become 0,
        // fully transparent, while a near white such as 0xFFFEFEFE stays.
        const QRgb key = argb.pixel(0, argb.height() - 1);
        for (int y = 0; y < argb.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
            for (int x = 0; x < argb.width(); ++x)
                if (line[x] == key)
                    line[x] = 0;
        }
        m_masked = argb;
    }
    return m_masked;
}

void TPicture::assign(const TPicture* source)
{
    if (!source || !source->hasGraphic()) {
        clear();
        return;
    }
    // Both flags are copied before setGraphic(), because its changed() signal runs handlers that
    // read them.
    m_transparent = source->m_transparent;
    m_paletteModified = source->m_paletteModified;
    setGraphic(source->m_image, source->m_kind);
}

void TPicture::clear()
{
    setGraphic(QImage(), GraphicKind::None);
}

void TPicture::setGraphic(const QImage& image, GraphicKind kind)
{
    m_image = image;
    // A null image forces the kind to None, so hasGraphic() does not report a graphic without
    // pixels.
    m_kind = image.isNull() ? GraphicKind::None : kind;
    m_masked = QImage();
    emit changed();
}

// Failures up to and including the single read leave the earlier image in place. Once the banded
// path has begun to replace it, a failure clears the picture before throwing.
void TPicture::loadFromFile(const QByteArray& fileName)
{
    GraphicKind kind = GraphicKind::None;
    const QByteArray format = pictureFormatFor(fileName, &kind);
    if (format.isEmpty())
        throw Exception("Unknown picture file extension");
    // Opened by its bytes, and only as a regular file: a pipe or a device
    // named as a cover would block the decoder for ever.
    QFile file;
    const int fd = OpenRegularFile(fileName);
    // After a successful open the file owns the descriptor and closes it. After a failed one it is
    // still ours to close.
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        throw Exception("Cannot open the picture file");
    }

    auto openReader = [&](QImageReader& reader) {
        // The readers share one file, and an earlier one has moved its position, so each starts
        // again from the beginning.
        file.seek(0);
        reader.setDevice(&file);
        reader.setFormat(format);
        reader.setDecideFormatFromContent(false);
        reader.setAllocationLimit(allocationLimitMB);
    };
    QImageReader reader;
    openReader(reader);
    if (!reader.canRead())
        throw Exception(reader.errorString().toStdString());
    const QSize size = reader.size();
    QSize target = size;
    // The product is taken in 64 bits because two large sides can overflow an int. A 5000 x 3000
    // picture has 15,000,000 pixels, under the limit of 16,777,216, and keeps its size; 8000 x
    // 4000 has 32,000,000 and is reduced to 4096 x 2048.
    if (size.isValid() && qint64(size.width()) * size.height() > maxPixels) {
        if (!reader.supportsOption(QImageIOHandler::ScaledSize))
            throw Exception("Picture too large");
        // A very long, thin picture would scale to a side of 0, so each side is kept at 1 or more.
        target = size.scaled(QSize(maxSide, maxSide), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        reader.setScaledSize(target);
    }

    m_paletteModified = false;
    // The bands are cut in full-size rows, so a reduced picture is read whole. So is one of
    // unknown size: its height is -1 and fails the row test.
    const bool banded = target == size && size.height() >= incrementalRows
        && reader.supportsOption(QImageIOHandler::ClipRect);
    if (!banded) {
        const QRect whole(QPoint(0, 0), target.isValid() ? target : QSize());
        emit progress(psStarting, 0, false, whole, QString());
        QImage image = reader.read();
        if (image.isNull())
            throw Exception(reader.errorString().toStdString());
        // Only indexed images have a colour table. The flag is set before setGraphic() so that
        // changed() handlers see the new value.
        m_paletteModified = image.colorCount() > 0;
        setGraphic(image, kind);
        emit progress(psEnding, 100, true, image.rect(), QString());
        return;
    }

    // Band by band: the picture object holds what is decoded so far, so a
    // control that redraws on progress shows it growing.
    m_image = QImage(size, QImage::Format_RGB32);
    if (m_image.isNull()) {
        clear();
        throw Exception("Not enough memory for the picture");
    }
    m_image.fill(Qt::white);
    m_kind = kind;
    m_masked = QImage();
    emit progress(psStarting, 0, false, m_image.rect(), QString());
    // Rounded up so that the rows fit in four bands: 1025 rows give 257 a band, starting at 0,
    // 257, 514 and 771, and the last one has 254.
    const int bandRows = (size.height() + incrementalBands - 1) / incrementalBands;
    for (int top = 0, band = 1; top < size.height(); top += bandRows, ++band) {
        const QRect rect(0, top, size.width(), std::min(bandRows, size.height() - top));
        QImageReader part;
        openReader(part);
        part.setClipRect(rect);
        const QImage piece = part.read();
        if (piece.isNull()) {
            clear();
            throw Exception(part.errorString().toStdString());
        }
        {
            // The inner block ends the painter before progress() is emitted, since its handlers
            // may draw from m_image at once.
            QPainter painter(&m_image);
            painter.drawImage(rect.topLeft(), piece);
        }
        emit progress(psRunning, band * 100 / incrementalBands, true, rect, QString());
    }
    // The image is already in place; this call drops a masked copy made while the bands arrived
    // and emits changed(), which has not been sent since the load began.
    setGraphic(m_image, kind);
    emit progress(psEnding, 100, true, m_image.rect(), QString());
}

void TPicture::setDecoded(const DecodedPicture& picture)
{
    if (picture.image.isNull()) {
        clear();
        return;
    }
    m_paletteModified = picture.image.colorCount() > 0;
    setGraphic(picture.image, picture.kind);
    // Listeners get the ending stage with no starting stage before it, and nothing at all when the
    // picture was empty.
    emit progress(psEnding, 100, true, picture.image.rect(), QString());
}
