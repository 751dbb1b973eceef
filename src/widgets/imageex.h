#pragma once
// The aspect-keeping picture control: one picture drawn at natural size,
// centred, stretched (keeping its aspect if asked, with coloured bands
// beside it) or tiled. It paints on its parent like a windowless control.
#include "widgets/picture.h"
#include "widgets/picturegeometry.h"

#include <QColor>
#include <QWidget>

#include <functional>

class PictureLoader;
class QPainter;
class QTimer;
struct DecodedPicture;

class TImageEx : public QWidget {
    Q_OBJECT
public:
    using ProgressEvent = std::function<void(QObject* sender, TProgressStage stage, int percentDone, bool redrawNow,
                                             const QRect& rect, const QString& message)>;

    explicit TImageEx(QWidget* parent = nullptr);
    ~TImageEx() override;

    TPicture* Picture() const { return m_picture; }
    void setPicture(const TPicture* picture) { m_picture->assign(picture); }

    // Shows the picture in fileName once it is decoded, off the UI thread
    // and, when stretched, no larger than the control shows it. Until then
    // the control shows its placeholder, the empty picture, or with
    // keepShown the picture it shows now. Any later change of the picture,
    // or another load, drops what this one was decoding. A control that
    // grows later decodes the picture again, sharper.
    void LoadFromFile(const QByteArray& fileName, bool keepShown = false);
    bool Loading() const;
    // The loaded picture's own size, before it was reduced to be shown;
    // invalid when the picture did not come from LoadFromFile.
    QSize PictureOwnSize() const { return m_ownSize; }

    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    bool Stretch() const { return m_stretch; }
    void setStretch(bool on) { setOption(m_stretch, on); }
    bool Center() const { return m_center; }
    void setCenter(bool on) { setOption(m_center, on); }
    bool Tiled() const { return m_tiled; }
    void setTiled(bool on) { setOption(m_tiled, on); }
    bool Transparent() const { return m_transparent; }
    void setTransparent(bool on) { setOption(m_transparent, on); }
    bool MaintainAspect() const { return m_maintainAspect; }
    void setMaintainAspect(bool on) { setOption(m_maintainAspect, on); }
    QColor AspectColor() const { return m_aspectColor; }
    void setAspectColor(const QColor& color);
    bool IncrementalDisplay() const { return m_incrementalDisplay; }
    void setIncrementalDisplay(bool on) { m_incrementalDisplay = on; }
    const ProgressEvent& OnProgress() const { return m_onProgress; }
    void setOnProgress(ProgressEvent handler) { m_onProgress = std::move(handler); }

    bool Drawing() const { return m_drawing; }

    QRect CalcPictureRect() const;
    void PictureChanged(QObject* sender);
    bool CheckPaletteChange();
    void PictureProgress(QObject* sender, TProgressStage stage, int percentDone, bool redrawNow, const QRect& rect,
                         const QString& message);

    // How often the control has painted itself (for the checks that a
    // setting which changes nothing repaints nothing).
    int paintCount() const { return m_paintCount; }

signals:
    void clicked();
    void doubleClicked();
    // A LoadFromFile has ended, with the picture shown or with none (the
    // file could not be shown).
    void loaded(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setOption(bool& field, bool on);
    // The largest picture worth decoding for the control, in pixels of the
    // screen; empty where the picture is drawn at its own size.
    QSize shownSize() const;
    void decoded(const DecodedPicture& picture);
    void decodeSharper();
    PictureLayout layout() const { return {m_stretch, m_center, m_maintainAspect}; }

    TPicture* m_picture;
    PictureLoader* m_loader;
    QTimer* m_sharpen;        // a decode at the new size once resizing pauses
    QByteArray m_file;        // the file of the loaded picture
    QSize m_ownSize;
    bool m_delivering = false;
    ProgressEvent m_onProgress;
    bool m_autoSize = false;
    bool m_stretch = false;
    bool m_center = false;
    bool m_tiled = false;
    bool m_incrementalDisplay = false;
    bool m_transparent = false;
    bool m_drawing = false;
    bool m_maintainAspect = false;
    QColor m_aspectColor = Qt::black;
    int m_paintCount = 0;
};

// Repeats graphic at natural size over the cells that meet clip, anchored at
// the painter's origin. Nothing for an empty graphic or clip.
void DrawTiled(QPainter& canvas, const QRect& clip, const QImage& graphic);
