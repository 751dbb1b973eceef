#pragma once
// Input through the X server, as from a real mouse and keyboard, for the
// desktop programs that drive the player under Xvfb.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QStyleHints>
#include <QTest>
#include <QWidget>

inline bool xdotool(const QStringList& args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// global: in the screen's own pixels, as xdotool counts them.
inline bool clickAt(QPoint global, int button = 1)
{
    // Two clicks in quick succession are a double-click: full screen on the
    // picture, and no menu.
    static QElapsedTimer sinceLast;
    const qint64 interval = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100;
    if (sinceLast.isValid() && sinceLast.elapsed() < interval)
        QTest::qWait(int(interval - sinceLast.elapsed()));
    sinceLast.start();
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                    QStringLiteral("click"), QString::number(button)});
}

inline bool clickOn(QWidget* w, int button = 1)
{
    return clickAt(w->mapToGlobal(w->rect().center()) * w->devicePixelRatioF(), button);
}

inline bool key(const QString& keys)
{
    return xdotool({QStringLiteral("key"), keys});
}
