#include "desktop/launchforwarder.h"

#include "desktop/alterego.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QThread>

#include <algorithm>

bool ForwardLaunch(const QString& busName, const ForwardedLaunch& launch, int budgetMs)
{
    const std::int64_t deadline = MonotonicMs() + budgetMs;
    const auto left = [&] { return int(deadline - MonotonicMs()); };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // A copy that is still starting takes its name once its windows are made.
    while (!bus.interface()->isServiceRegistered(busName).value()) {
        if (left() <= 0)
            return false;
        QThread::msleep(20);
    }
    // Launches made one after another, a file manager's say, arrive in their order.
    if (!EarlierStartsHandedOver(deadline))
        return false;
    qDBusRegisterMetaType<QList<QByteArray>>();
    QDBusMessage call = QDBusMessage::createMethodCall(busName, QLatin1String(LaunchObjectPath),
                                                      QLatin1String(LaunchInterface), QStringLiteral("Open"));
    call << QVariant::fromValue(launch.arguments) << launch.folder << qint64(deadline) << qint64(launch.startedMs);
    const QDBusMessage reply = bus.call(call, QDBus::Block, std::max(1, left()));
    return reply.type() == QDBusMessage::ReplyMessage;
}
