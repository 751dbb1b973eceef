#pragma once
#include "desktop/forwardedlaunch.h"

#include <QByteArray>
#include <QDBusContext>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <memory>

class PlayerControl;
class LaunchReceiver;

// The running player takes the launches that later starts of the same
// executable hand it over the session bus, as files dropped on its main
// window: the list replaced, the window raised, the first movie played. A
// launch within a second of the one before adds to the end of the list and
// lets the movie play on. Only the calling user's own processes are heard
// (buscaller.h).
//
// A launch can name a million files: the call is taken, its names read and
// looked at on a thread of the service's own, and the window only hands the
// files that can play to the player.
class LaunchService : public QObject {
    Q_OBJECT
public:
    explicit LaunchService(PlayerControl* player, QObject* parent = nullptr);
    ~LaunchService() override;

    // False, and nothing else, without a bus or when the name is taken.
    bool Register(const QString& busName);
    // Takes a launch from the event loop, once no dialog waits for the user.
    // False when it names no file that could play: nothing changes then.
    // Any thread may call it.
    bool Take(const ForwardedLaunch& launch);
    // The copy's own command line began a series: launches that come within
    // a second of its start add to its list (a file manager that opened the
    // first of its files with this start).
    void StartedWithFiles();

private:
    struct Pending {
        QList<QByteArray> files;
        bool append;
    };
    void queue(const Pending& pending);
    void runPending();
    PlayerControl* player_;
    QMutex seriesMutex_;
    LaunchSeries series_;
    QList<Pending> pending_;
    QTimer runTimer_;
    QThread thread_;
    LaunchReceiver* receiver_ = nullptr;
};

// The bus's side of the service, on the service's thread.
class LaunchReceiver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.merlodisc.Launch")
public:
    explicit LaunchReceiver(LaunchService* service) : service_(service) {}

public slots:
    // deadlineMs: when the caller stops waiting, on the monotonic clock.
    void Open(const QList<QByteArray>& arguments, const QByteArray& folder, qint64 deadlineMs);

private:
    LaunchService* service_;
};
