#pragma once
// The picture object of the picture control: one decoded graphic with the
// change and progress notifications the control listens to.
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

enum TProgressStage { psStarting, psRunning, psEnding };

enum class GraphicKind { None, Bitmap, Icon, Metafile, Jpeg, Gif, Png, Webp };

struct DecodedPicture;

class TPicture : public QObject {
    Q_OBJECT
public:
    // Larger pictures are decoded scaled down where the decoder can, and
    // refused where it cannot, so that a cover never costs unbounded memory.
    static constexpr int maxSide = 4096;
    static constexpr qint64 maxPixels = qint64(maxSide) * maxSide;

    explicit TPicture(QObject* parent = nullptr);

    bool hasGraphic() const { return m_kind != GraphicKind::None; }
    bool isEmpty() const { return m_image.isNull(); }
    GraphicKind kind() const { return m_kind; }
    const QImage& image() const { return m_image; }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }

    // Icons keep their own transparency; other graphics take the control's.
    bool transparent() const;
    void setTransparent(bool on);
    // What draws: with transparency on, a graphic without an alpha channel
    // loses the colour of its bottom-left pixel.
    QImage drawable() const;

    bool paletteModified() const { return m_paletteModified; }
    void setPaletteModified(bool on) { m_paletteModified = on; }

    void assign(const TPicture* source);   // null or empty source: empties
    void clear();
    void setGraphic(const QImage& image, GraphicKind kind);

    // Decoder by the file's extension (any letter case). Throws Exception
    // when the extension has no decoder or the data cannot be decoded.
    void loadFromFile(const QByteArray& fileName);
    // Takes a picture decoded elsewhere, as a load that ends with it would.
    void setDecoded(const DecodedPicture& picture);

signals:
    void changed();
    void progress(TProgressStage stage, int percentDone, bool redrawNow, const QRect& rect, const QString& message);

private:
    QImage m_image;
    GraphicKind m_kind = GraphicKind::None;
    bool m_transparent = false;
    bool m_paletteModified = false;
    mutable QImage m_masked;   // drawable() with transparency, made once
};

// The decoder's format for a file name, or empty when none serves it: the
// extension has none, or the image plugin that has it is not installed.
QByteArray pictureFormatFor(const QByteArray& fileName, GraphicKind* kind = nullptr);
