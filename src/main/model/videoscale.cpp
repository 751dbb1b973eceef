#include "main/model/videoscale.h"

#include <cmath>

namespace {
int scaledSide(int side, int percent)
{
    // The product is taken in 64 bits: a huge reported size must not wrap.
    const long double scaled = static_cast<long double>(qint64(side) * percent) * 0.01L;
    return int(std::nearbyintl(scaled));   // ties to even in the default rounding mode
}
} // namespace

QSize scaledVideoSize(int videoWidth, int videoHeight, int percent)
{
    if (videoWidth <= 0 || videoHeight <= 0 || percent <= 0)
        return QSize();
    return QSize(scaledSide(videoWidth, percent), scaledSide(videoHeight, percent));
}

QSize scaledWindowSize(QSize scaledPage, QSize window, QSize page)
{
    // Window minus page is the frame: 660 around 640 makes a scaled width of 1280 into 1300.
    return QSize(scaledPage.width() + window.width() - page.width(),
                 scaledPage.height() + window.height() - page.height());
}

QSize pageUnits(QSize devicePixels, double ratio)
{
    if (!devicePixels.isValid() || !(ratio > 0))
        return devicePixels;
    return QSize(int(std::lround(devicePixels.width() / ratio)), int(std::lround(devicePixels.height() / ratio)));
}
