#pragma once
// How wide a push button must be to show its whole caption.
class QPushButton;

// The caption's width in the button's font, with the style's frame and
// margins round it; no toolkit minimum for text buttons.
int ButtonTextWidth(const QPushButton* button);

// The designed width, or what the caption needs where that is more.
int FittedButtonWidth(const QPushButton* button, int designed);
