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
// launch started within a second of the one before adds to the end of the
// list and lets the movie play on. Only the calling user's own processes
// are heard (buscaller.h).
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
    // The copy's own command line began a series: launches started within
    // a second of it add to its list (a file manager that opened the first
    // of its files with this start).
    void StartedWithFiles();

signals:
    // A launch was handed to the player: the window it plays in is wanted.
    void Launched();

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
    // deadlineMs: when the caller stops waiting, on the monotonic clock;
    // startedMs: when the caller was started, on the boot clock.
    void Open(const QList<QByteArray>& arguments, const QByteArray& folder, qint64 deadlineMs, qint64 startedMs);

private:
    LaunchService* service_;
};
