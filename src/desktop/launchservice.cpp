#include "desktop/launchservice.h"

#include "desktop/buscaller.h"
#include "desktop/launchorder.h"
#include "disc/videocddisc.h"
#include "playback/playercontrol.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMetaType>

#include <sys/stat.h>

namespace {
// How often a launch that waits for a dialog looks again.
constexpr int DialogWaitMs = 200;
constexpr int StartWaitMs = 20;

// The launch's files that could play: plain files (links followed) and the
// tracks of disc images, named as a first start names them; a folder, a
// pipe or a device is no movie.
QList<QByteArray> playable(const ForwardedLaunch& launch)
{
    QList<QByteArray> files = LaunchedFiles(launch);
    files.removeIf([](const QByteArray& path) { return !MovieFileExists(path); });
    return files;
}
} // namespace

LaunchService::LaunchService(PlayerControl* player, QObject* parent) : QObject(parent), player_(player)
{
    runTimer_.setSingleShot(true);
    runTimer_.setInterval(0);
    connect(&runTimer_, &QTimer::timeout, this, [this] { runPending(); });
    thread_.setObjectName(QStringLiteral("launches"));
}

LaunchService::~LaunchService()
{
    if (receiver_) {
        QDBusConnection::sessionBus().unregisterObject(QLatin1String(LaunchObjectPath));
        receiver_->deleteLater();
        thread_.quit();
        thread_.wait();
    }
}

bool LaunchService::Register(const QString& busName)
{
    qDBusRegisterMetaType<QList<QByteArray>>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Calls are delivered on the thread of the object they are for.
    receiver_ = new LaunchReceiver(this);
    receiver_->moveToThread(&thread_);
    thread_.start();
    if (bus.registerObject(QLatin1String(LaunchObjectPath), receiver_, QDBusConnection::ExportAllSlots)) {
        if (bus.registerService(busName))
            return true;
        bus.unregisterObject(QLatin1String(LaunchObjectPath));
    }
    receiver_->deleteLater();
    receiver_ = nullptr;
    thread_.quit();
    thread_.wait();
    return false;
}

void LaunchReceiver::Open(const QList<QByteArray>& arguments, const QByteArray& folder, qint64 deadlineMs,
                          qint64 startedMs)
{
    if (calledFromDBus() && !CallerIsThisUser(connection(), message())) {
        sendErrorReply(QDBusError::AccessDenied, QLatin1String(CallerRefusal));
        return;
    }
    if (!service_->Take(ForwardedLaunch{arguments, folder, deadlineMs, startedMs}))
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("nothing to play, or too late"));
}

bool LaunchService::Take(const ForwardedLaunch& launch)
{
    // The start gave up and ended: the launch is not taken behind its back.
    if (launch.deadlineMs && MonotonicMs() > launch.deadlineMs)
        return false;
    Pending p{playable(launch), false};
    // A launch with nothing to play changes nothing, and starts no series.
    if (p.files.isEmpty() || (launch.deadlineMs && MonotonicMs() > launch.deadlineMs))
        return false;
    {
        QMutexLocker lock(&seriesMutex_);
        // By the launch's own start, however late it arrives.
        p.append = series_.Continues(launch.startedMs > 0 ? launch.startedMs : BootClockMs());
    }
    QMetaObject::invokeMethod(this, [this, p] { queue(p); });
    return true;
}

void LaunchService::StartedWithFiles()
{
    QMutexLocker lock(&seriesMutex_);
    series_.Continues(ProcessStartMs());
}

void LaunchService::queue(const Pending& pending)
{
    pending_.append(pending);
    runTimer_.start(0);
}

void LaunchService::runPending()
{
    // The player's own files come first.
    if (!player_->CommandLineOpened()) {
        runTimer_.start(StartWaitMs);
        return;
    }
    // A dialog waits for the user: the launch waits for it to close.
    if (QApplication::activeModalWidget()) {
        runTimer_.start(DialogWaitMs);
        return;
    }
    // One a turn, the window's own events between them.
    if (pending_.isEmpty())
        return;
    const Pending p = pending_.takeFirst();
    if (p.append)
        player_->AddFiles(p.files);
    else
        player_->PlayFiles(p.files);
    // A launch is a user's start of the player: its window comes to the front.
    emit Launched();
    if (!pending_.isEmpty())
        runTimer_.start(QApplication::activeModalWidget() ? DialogWaitMs : 0);
}
