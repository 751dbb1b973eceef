#pragma once
#include <QIcon>
#include <QPixmap>

// The program's picture (the icon the desktop shows) at size × size pixels
// of the given device pixel ratio.
QPixmap ProgramPicture(int size, qreal devicePixelRatio = 1.0);
// The program's icon for its windows, at the usual sizes.
QIcon ProgramIcon();
