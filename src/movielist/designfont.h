#pragma once
#include <QFont>
#include <QFontDatabase>

// The windows' designed sans font at a character height in pixels.
inline QFont DesignFont(int pixels)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPixelSize(pixels);
    return f;
}
