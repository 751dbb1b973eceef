#pragma once
// The program's windows as the benchmarks reach them: by their designed
// names, as a person finds them on the screen, never through a window's
// own class. A window or part that is not there ends the run with a message.
#include <QApplication>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace benchwindows {

// The program's window with the designed name ("FormMain", ...).
inline QWidget* window(const char* name)
{
    const QString wanted = QString::fromLatin1(name);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == wanted)
            return w;
    std::fprintf(stderr, "no window %s\n", name);
    std::exit(1);
}

// The part of a window with the designed name ("BitBtnPlay", "TrackBar", ...).
template <class T>
T* part(const QWidget* window, const char* name)
{
    if (T* p = window->findChild<T*>(QString::fromLatin1(name)))
        return p;
    std::fprintf(stderr, "no %s in %s\n", name, qPrintable(window->objectName()));
    std::exit(1);
}

} // namespace benchwindows
