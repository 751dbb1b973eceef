#include "model/checkboxlayout.h"

#include <cmath>

int roundHalfEven(double value)
{
    return int(std::nearbyint(value));   // the default rounding mode is to nearest, ties to even
}

CheckBoxPlaces checkBoxPlaces(int panelWidth, float spacingRatio, int fullLeft)
{
    const int span = roundHalfEven(double(panelWidth) / double(spacingRatio));
    return {fullLeft + roundHalfEven(span * (1.0 / 3.0)),
            fullLeft + roundHalfEven(span * (1.0 / 3.0) * 2.0),
            fullLeft + span};
}

int checkBoxesMinimumWidth(const int (&widths)[4], float spacingRatio, int fullLeft, int rightMargin)
{
    // The places only move right as the panel grows; the first width that
    // fits is the answer. A ratio that leaves no room is answered by the limit.
    constexpr int limit = 1 << 15;
    if (!(spacingRatio > 0))
        return limit;
    for (int width = 0; width < limit; ++width) {
        const CheckBoxPlaces p = checkBoxPlaces(width, spacingRatio, fullLeft);
        if (p.loop >= fullLeft + widths[0] && p.onTop >= p.loop + widths[1] && p.shuffle >= p.onTop + widths[2]
            && p.shuffle + widths[3] + rightMargin <= width)
            return width;
    }
    return limit;
}
