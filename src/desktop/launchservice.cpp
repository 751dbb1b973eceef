#include "desktop/launchservice.h"

#include "desktop/launchorder.h"
#include "playback/playercontrol.h"
#include "widgets/filedrop.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusReply>
#include <QDBusMetaType>
#include <QMimeData>

#include <unistd.h>

namespace {
constexpr char UriList[] = "text/uri-list";
// How often a launch that waits for a dialog looks again.
constexpr int DialogWaitMs = 200;
constexpr int StartWaitMs = 20;
} // namespace

LaunchService::LaunchService(PlayerControl* player, QObject* parent) : QObject(parent), player_(player)
{
    runTimer_.setSingleShot(true);
    runTimer_.setInterval(0);
    connect(&runTimer_, &QTimer::timeout, this, [this] { runPending(); });
}

bool LaunchService::Register(const QString& busName)
{
    qDBusRegisterMetaType<QList<QByteArray>>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    if (!bus.registerObject(QLatin1String(LaunchObjectPath), this, QDBusConnection::ExportAllSlots))
        return false;
    if (bus.registerService(busName))
        return true;
    bus.unregisterObject(QLatin1String(LaunchObjectPath));
    return false;
}

void LaunchService::Open(const QList<QByteArray>& arguments, const QByteArray& folder, qint64 deadlineMs,
                         qint64 startedMs)
{
    if (calledFromDBus()) {
        // The bus is the user's own; a name on it that is another user's is refused all the same.
        const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
        if (!uid.isValid() || uid.value() != uint(getuid())) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not the player's user"));
            return;
        }
    }
    if (!Take(ForwardedLaunch{arguments, folder, deadlineMs, startedMs}))
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("nothing to play, or too late"));
}

bool LaunchService::Take(const ForwardedLaunch& launch)
{
    // The start gave up and ended: the launch is not taken behind its back.
    if (launch.deadlineMs && MonotonicMs() > launch.deadlineMs)
        return false;
    Pending p{FileUriList(LaunchedFiles(launch)), false};
    QMimeData drop;
    drop.setData(QLatin1String(UriList), p.uriList);
    // A launch with nothing to play changes nothing, and starts no series.
    if (UsableDroppedFiles(&drop).isEmpty())
        return false;
    p.append = series_.Continues(launch.startedMs > 0 ? launch.startedMs : BootClockMs());
    pending_.append(p);
    runTimer_.start(0);
    return true;
}

void LaunchService::StartedWithFiles()
{
    series_.Continues(ProcessStartMs());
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
    while (!pending_.isEmpty()) {
        const Pending p = pending_.takeFirst();
        QMimeData drop;
        drop.setData(QLatin1String(UriList), p.uriList);
        if (p.append)
            player_->AddDroppedFiles(&drop);
        else
            player_->PlayDroppedFiles(&drop);
        if (QApplication::activeModalWidget()) {
            runTimer_.start(DialogWaitMs);
            return;
        }
    }
}
