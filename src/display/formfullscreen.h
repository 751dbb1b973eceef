#pragma once
#include <QWidget>

// The black borderless window that hosts the video in full-screen mode.
class TFormFullScreen : public QWidget {
    Q_OBJECT
public:
    explicit TFormFullScreen(QWidget* parent = nullptr);
};
