#pragma once
#include "desktop/forwardedlaunch.h"

#include <QByteArray>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QTimer>

class PlayerControl;

// The running player takes the launches that later starts of the same
// executable hand it over the session bus, as files dropped on its main
// window: the list replaced, the window raised, the first movie played. A
// launch started within a second of the one before adds to the end of the
// list and lets the movie play on. Only the calling user's own processes are heard.
class LaunchService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.merlodisc.Launch")
public:
    explicit LaunchService(PlayerControl* player, QObject* parent = nullptr);

    // False, and nothing else, without a bus or when the name is taken.
    bool Register(const QString& busName);
    // Takes a launch from the event loop, once no dialog waits for the user.
    // False when it names no file that could play: nothing changes then.
    bool Take(const ForwardedLaunch& launch);
    // The copy's own command line began a series: launches started within
    // a second of it add to its list (a file manager that opened the first
    // of its files with this start).
    void StartedWithFiles();

public slots:
    // deadlineMs: when the caller stops waiting, on the monotonic clock;
    // startedMs: when the caller was started, on the boot clock.
    void Open(const QList<QByteArray>& arguments, const QByteArray& folder, qint64 deadlineMs, qint64 startedMs);

private:
    struct Pending {
        QByteArray uriList;
        bool append;
    };
    void runPending();
    PlayerControl* player_;
    LaunchSeries series_;
    QList<Pending> pending_;
    QTimer runTimer_;
};
