#pragma once
#include <QIcon>

// The 16 x 15 pictures of the main window's bitmap buttons.
enum class Glyph { Play, Pause, Stop, Prior, Next, Open, Disc };
QIcon glyphIcon(Glyph glyph);
