#pragma once
#include <QFrame>

// A VCL-like panel: no outer bevel, an optional lowered inner bevel and a
// border width that insets the client area its aligned children share.
class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent, const char* name);

    void setBevelInnerLowered(bool on);
    void setBorderWidth(int width);
    void setSingleBorder(bool on);   // the single-line border of a picture panel

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateMargins();
    bool bevelInner_ = false;
    bool singleBorder_ = false;
    int borderWidth_ = 0;
};
