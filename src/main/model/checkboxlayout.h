#pragma once

// Lefts of the option check boxes: Loop, On top and Shuffle stand at equal
// thirds of a span that follows the panel's width; Full never moves.
struct CheckBoxPlaces {
    int loop;
    int onTop;
    int shuffle;
};

// Rounds to the nearest integer, halves to even.
int roundHalfEven(double value);
CheckBoxPlaces checkBoxPlaces(int panelWidth, float spacingRatio, int fullLeft);
