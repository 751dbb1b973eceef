#include "main/model/checkboxlayout.h"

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
