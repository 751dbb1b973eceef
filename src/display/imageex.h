#pragma once
// The aspect-keeping picture control: one picture drawn at natural size,
// centred, stretched (keeping its aspect if asked, with coloured bands
// beside it) or tiled. It paints on its parent like a windowless control.
#include "display/picture.h"
#include "display/picturegeometry.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QPainter;

class TImageEx : public QWidget {
    Q_OBJECT
public:
    using ProgressEvent = std::function<void(QObject* sender, TProgressStage stage, int percentDone, bool redrawNow,
                                             const QRect& rect, const QString& message)>;

    explicit TImageEx(QWidget* parent = nullptr);
    ~TImageEx() override;

    TPicture* Picture() const { return m_picture; }
    void setPicture(const TPicture* picture) { m_picture->assign(picture); }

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void setOption(bool& field, bool on);
    PictureLayout layout() const { return {m_stretch, m_center, m_maintainAspect}; }

    TPicture* m_picture;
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
