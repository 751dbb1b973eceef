#pragma once
// The player with its main window, as the program makes them: the player
// first, the window over it, the window gone first. Tests drive the player
// through its own interface and the window through its widgets, found by
// their designed names, its handlers and what it shows.
#include "main/formmain.h"
#include "playback/player.h"
#include "playback/video/videosurface.h"
#include "widgets/imageex.h"
#include "widgets/panel.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QObject>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

// The child of root with the designed name; a missing one fails the test
// that asked (the caller then gets null).
template <class T>
T* partOf(const QObject* root, const char* name)
{
    T* part = root ? root->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!part)
        QTest::qFail(qPrintable(QStringLiteral("no %1 in the window").arg(QLatin1String(name))), __FILE__, __LINE__);
    return part;
}

struct PlayerWindow {
    std::unique_ptr<Player> player;
    std::unique_ptr<TFormMain> form;

    // Made anew: the player, then its window.
    void make()
    {
        form.reset();
        player = std::make_unique<Player>();
        form = std::make_unique<TFormMain>(*player);
    }
    void destroy()
    {
        form.reset();
        player.reset();
    }
    template <class T>
    T* part(const char* name) const
    {
        return partOf<T>(form.get(), name);
    }
    MainWindowShown shown() const { return form->Shown(); }
};
