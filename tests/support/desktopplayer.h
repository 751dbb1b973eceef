#pragma once
// The whole player inside a desktop test program, started as its own binary
// starts, on an X server, with its message boxes recorded instead of shown.
#include "platform/application.h"
#include "app/programbody.h"

#include <QByteArray>
#include <QStringList>
#include <QtTest>

class Player;
class TFormMain;

class DesktopPlayer {
public:
    // Makes and shows the windows and waits until the main window is on the
    // screen and its movie plays. Fails the running test when that does not
    // come: callers look at QTest::currentTestFailed().
    void start();
    // Fails the running test if a message box came; else closes the main
    // window as a user closes it (what it stores is stored) and destroys the
    // windows.
    void finish();

    Player* player = nullptr;
    TFormMain* form = nullptr;
    QStringList boxes;
};

// main() of a desktop test program: the player with one argument on its
// command line, then the test.
template <class Test>
int runDesktopTest(const QByteArray& argument, int argc, char** argv)
{
    const QByteArray exe(MERLO_BIN_DIR "/merlodisc");
    Application::setExeName(exe);
    Application::setArguments({exe, argument});
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    MerloApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
