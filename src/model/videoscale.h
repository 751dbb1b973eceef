#pragma once
#include <QRect>
#include <QSize>

// Sizes here are in window units (the screen's logical pixels): 100% of a
// movie is as many units as it has pixels, so that it keeps its physical
// size on a scaled screen, as every toolkit and player counts.

// The Movie page's size for a scale command: percent of the natural size,
// halves to even. An invalid size when the movie reported no size.
QSize scaledVideoSize(int videoWidth, int videoHeight, int percent);

// The window's new client size: the scaled page plus the frame the page
// leaves around it right now.
QSize scaledWindowSize(QSize scaledPage, QSize window, QSize page);

// What a scale command gives: the Movie page it asks for and the picture's
// place on it. A page narrower than the controls allow keeps their width,
// and the picture keeps its scaled size, centred.
struct ZoomedPage {
    QSize page;
    QRect picture;
};
// frame: the window's size less the page's; minimumWindowWidth: the
// narrowest window its controls allow.
ZoomedPage zoomedPage(QSize scaled, QSize frame, int minimumWindowWidth);

// Where the picture goes on a page of that size: where the last scale
// command put it while the page is still the one it made, else the whole page.
QRect pictureOnPage(QSize page, const ZoomedPage& zoom);
