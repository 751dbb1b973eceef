#pragma once
#include <QSize>

// The Movie page's size for a scale command: percent of the natural size,
// halves to even. An invalid size when the movie reported no size.
QSize scaledVideoSize(int videoWidth, int videoHeight, int percent);

// The window's new client size: the scaled page plus the frame the page
// leaves around it right now.
QSize scaledWindowSize(QSize scaledPage, QSize window, QSize page);

// The scaled sizes count the screen's own pixels: on a screen that shows
// ratio device pixels per window unit, the page takes this many units.
QSize pageUnits(QSize devicePixels, double ratio);
