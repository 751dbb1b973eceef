/*
 * Computes sizes for the scale commands: a movie's size and a percentage give the scaled picture,
 * from which the page, the window and the picture's place on the page follow.
 */
#include "model/videoscale.h"

#include <algorithm>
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
    // The invalid size makes zoomedPage return an empty ZoomedPage, for which pictureOnPage gives
    // the whole page.
    if (videoWidth <= 0 || videoHeight <= 0 || percent <= 0)
        return QSize();
    return QSize(scaledSide(videoWidth, percent), scaledSide(videoHeight, percent));
}

QSize scaledWindowSize(QSize scaledPage, QSize window, QSize page)
{
    return QSize(scaledPage.width() + window.width() - page.width(),
                 scaledPage.height() + window.height() - page.height());
}

ZoomedPage zoomedPage(QSize scaled, QSize frame, int minimumWindowWidth)
{
    if (!scaled.isValid())
        return {};
    // With a frame 20 wide, a minimum window of 400 and a picture of 320, the page becomes 380
    // wide and the picture starts at 30.
    const int width = std::max(scaled.width(), minimumWindowWidth - frame.width());
    const QSize page(width, scaled.height());
    return {page, QRect(QPoint((width - scaled.width()) / 2, 0), scaled)};
}

QRect pictureOnPage(QSize page, const ZoomedPage& zoom)
{
    if (zoom.page.isValid() && page == zoom.page)
        return zoom.picture;
    return QRect(QPoint(0, 0), page);
}
