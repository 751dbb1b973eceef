#pragma once
#include <QColor>
#include <QWidget>

// The aspect-keeping picture control of the preview page.
class TImageEx : public QWidget {
    Q_OBJECT
public:
    explicit TImageEx(QWidget* parent = nullptr);

    bool Center = false;
    bool IncrementalDisplay = false;
    bool Stretch = false;
    bool MaintainAspect = false;
    QColor AspectColor;
};
