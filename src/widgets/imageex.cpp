/*
 * Shows one picture in a widget and keeps it in step with decoding done by the loader. A load
 * passes the file and the wanted size to the loader; the answer reaches decoded(), which gives it
 * to the picture object, whose changed() signal leads to PictureChanged() and so to a repaint.
 * m_delivering tells that path from a picture set by other code, which drops the load in progress.
 * m_drawing marks a running paint, during which a change schedules no further update.
 */
#include "widgets/imageex.h"

#include "widgets/pictureloader.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {
// Sets a flag for the length of a scope and then puts back its earlier value, not plain false, so
// an inner use leaves an outer one's flag set. Early returns and exceptions restore it too.
class FlagRestore {
public:
    explicit FlagRestore(bool& flag) : m_flag(flag), m_saved(flag) { flag = true; }
    ~FlagRestore() { m_flag = m_saved; }
    FlagRestore(const FlagRestore&) = delete;
    FlagRestore& operator=(const FlagRestore&) = delete;

private:
    bool& m_flag;
    bool m_saved;
};
} // namespace

void DrawTiled(QPainter& canvas, const QRect& clip, const QImage& graphic)
{
    if (graphic.isNull())
        return;
    const TileCells cells = tileCells(clip, graphic.size());
    for (int row = cells.firstRow; row < cells.endRow; ++row)
        for (int column = cells.firstColumn; column < cells.endColumn; ++column)
            canvas.drawImage(cells.origin(column, row), graphic);
}

TImageEx::TImageEx(QWidget* parent)
    : QWidget(parent), m_picture(new TPicture(this)), m_loader(new PictureLoader(this)), m_sharpen(new QTimer(this))
{
    connect(m_picture, &TPicture::changed, this, [this] {
        // A picture given by anyone else replaces what was being loaded.
        if (!m_delivering) {
            m_loader->cancel();
            m_sharpen->stop();
            m_file.clear();
            m_ownSize = QSize();
        }
        PictureChanged(m_picture);
    });
    connect(m_loader, &PictureLoader::finished, this, [this](const DecodedPicture& picture) { decoded(picture); });
    m_sharpen->setSingleShot(true);
    // Every resize that asks for a sharper picture restarts this wait, so dragging a window border
    // costs one decode after the last step instead of one for each step.
    m_sharpen->setInterval(150);
    connect(m_sharpen, &QTimer::timeout, this, [this] { decodeSharper(); });
    connect(m_picture, &TPicture::progress, this,
            [this](TProgressStage stage, int percent, bool redraw, const QRect& rect, const QString& message) {
                PictureProgress(m_picture, stage, percent, redraw, rect, message);
            });
    resize(105, 105);
}

TImageEx::~TImageEx()
{
    // The picture goes first, so that its last notifications find no control.
    disconnect(m_picture, nullptr, this, nullptr);
    // Deleting a child takes it off its parent's list, so the base destructor does not delete it
    // again.
    delete m_picture;
}

void TImageEx::LoadFromFile(const QByteArray& fileName, bool keepShown)
{
    // clear() emits changed(), whose handler empties m_file, so it has to come before the new name
    // is stored. With keepShown no signal is sent, which is why the cancelling and resetting are
    // also done here.
    if (!keepShown)
        m_picture->clear();
    m_loader->cancel();
    m_sharpen->stop();
    m_file = fileName;
    // An invalid own size also keeps resizeEvent() from treating the picture still shown as a
    // reduced form of the new file.
    m_ownSize = QSize();
    m_loader->request(fileName, shownSize());
}

bool TImageEx::Loading() const
{
    return m_loader->busy();
}

QSize TImageEx::shownSize() const
{
    // DecodePicture() takes an empty size as no bound.
    if (!m_stretch || m_tiled)
        return QSize();
    // Rounded up so that the decoded picture is not a pixel short: a width of 105 at a ratio of
    // 1.5 is 157.5 and gives 158.
    const qreal ratio = devicePixelRatioF();
    return QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
}

void TImageEx::decoded(const DecodedPicture& picture)
{
    const bool shown = !picture.image.isNull();
    if (shown) {
        // setDecoded() emits changed() before it returns. Without the flag the handler would take
        // this picture for a foreign one and forget the file, and no sharper decode could follow.
        FlagRestore delivering(m_delivering);
        m_picture->setDecoded(picture);
        m_ownSize = picture.ownSize;
    } else {
        // The placeholder stays, or the picture that was kept meanwhile.
        m_file.clear();
    }
    // A sharper decode ends here as well, so one LoadFromFile() can be followed by several of
    // these signals.
    emit loaded(shown);
}

// The picture on screen stays while its file is decoded again; the result comes back through
// decoded().
void TImageEx::decodeSharper()
{
    if (m_file.isEmpty() || m_loader->busy())
        return;
    m_loader->request(m_file, shownSize());
}

void TImageEx::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A reduced picture is decoded again when the control has grown past
    // it, once the resizing pauses.
    const QSize shown = shownSize();
    const bool reduced = m_ownSize.isValid() && QSize(m_picture->width(), m_picture->height()) != m_ownSize;
    const bool atLimit = m_picture->width() >= TPicture::maxSide || m_picture->height() >= TPicture::maxSide;
    // Both sides must outgrow the picture, since decoding keeps the aspect. Take one reduced from
    // 3000 x 2000 to 300 x 200: a 300 x 400 control would only get 300 x 200 again, so nothing
    // starts, while a 400 x 300 control starts the timer.
    if (!m_file.isEmpty() && !m_loader->busy() && reduced && !atLimit && !shown.isEmpty()
        && shown.width() > m_picture->width() && shown.height() > m_picture->height())
        m_sharpen->start();
}

void TImageEx::setAutoSize(bool on)
{
    // There is no test for an unchanged value here, so setting it to true again fits the control
    // to its picture once more.
    m_autoSize = on;
    PictureChanged(this);
}

void TImageEx::setAspectColor(const QColor& color)
{
    if (m_aspectColor == color)
        return;
    m_aspectColor = color;
    PictureChanged(this);
}

void TImageEx::setOption(bool& field, bool on)
{
    if (field == on)
        return;
    field = on;
    PictureChanged(this);
}

QRect TImageEx::CalcPictureRect() const
{
    return calcPictureRect(size(), QSize(m_picture->width(), m_picture->height()), layout());
}

void TImageEx::PictureChanged(QObject*)
{
    const int pw = m_picture->width();
    const int ph = m_picture->height();
    // An empty picture leaves the control's size alone instead of collapsing it to nothing.
    if (m_autoSize && pw > 0 && ph > 0)
        setGeometry(x(), y(), pw, ph);
    if (m_picture->hasGraphic()) {
        m_picture->setTransparent(m_transparent);   // icons and metafiles ignore it
        // The attribute promises Qt that painting covers the whole widget, so no background is
        // drawn first. An unstretched 100 x 100 picture in a 105 x 105 control leaves a margin,
        // which turns it off, as does transparency.
        const bool opaque = !m_picture->transparent() && !(!m_stretch && (pw < width() || ph < height()));
        setAttribute(Qt::WA_OpaquePaintEvent, opaque);
        if (CheckPaletteChange() && m_drawing)
            repaint();
    } else {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    if (!m_drawing)
        update();
}

bool TImageEx::CheckPaletteChange()
{
    // Our displays have no palettes to realise: a changed palette is only
    // marked as seen.
    if (!isVisible() || !m_picture->hasGraphic() || !m_picture->paletteModified())
        return false;
    m_picture->setPaletteModified(false);
    return false;
}

void TImageEx::PictureProgress(QObject* sender, TProgressStage stage, int percentDone, bool redrawNow,
                               const QRect& rect, const QString& message)
{
    if (m_incrementalDisplay && redrawNow) {
        CheckPaletteChange();
        // repaint() draws at once. update() would wait for the event loop, which
        // TPicture::loadFromFile() does not return to between its bands.
        repaint();
    }
    if (m_onProgress)
        m_onProgress(sender, stage, percentDone, redrawNow, rect, message);
}

void TImageEx::paintEvent(QPaintEvent* event)
{
    FlagRestore drawing(m_drawing);
    ++m_paintCount;
    const QImage graphic = m_picture->drawable();
    QPainter canvas(this);
    if (m_tiled) {
        DrawTiled(canvas, event->rect(), graphic);
        return;
    }
    const QRect r = CalcPictureRect();
    if (!graphic.isNull() && r.width() > 0 && r.height() > 0) {
        canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        canvas.drawImage(r, graphic);
    }
    if (m_maintainAspect) {
        for (const QRect& band : aspectBands(r, size()))
            canvas.fillRect(band, m_aspectColor);
    }
}

void TImageEx::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so a
    // press dragged outside must be told from a click here.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

void TImageEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click also brings two ordinary releases, so clicked() is emitted before and after
    // this signal.
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}
