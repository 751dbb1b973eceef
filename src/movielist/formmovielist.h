#pragma once
#include <QWidget>

// The Movie List Editor window.
class TFormMovieList : public QWidget {
    Q_OBJECT
public:
    explicit TFormMovieList(QWidget* parent = nullptr);
};
