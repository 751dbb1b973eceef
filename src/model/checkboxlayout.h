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

// The narrowest panel on which the four boxes, each as wide as widths says
// (Full, Loop, On top, Shuffle), stand side by side without overlapping and
// end at least rightMargin before the panel's edge.
int checkBoxesMinimumWidth(const int (&widths)[4], float spacingRatio, int fullLeft, int rightMargin);
