/*
 * Gives a new picture control its starting size in pixels.
 */
#include "display/imageex.h"

TImageEx::TImageEx(QWidget* parent) : QWidget(parent)
{
    resize(105, 105);
}
