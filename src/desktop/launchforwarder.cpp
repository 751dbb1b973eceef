#include "desktop/launchforwarder.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <unistd.h>

namespace {

// When a process started: clock ticks since boot, then its number, which
// parts launches started in the same tick in the order they were made.
struct StartKey {
    qint64 ticks = -1;
    qint64 pid = 0;
    bool operator<(const StartKey& o) const { return ticks != o.ticks ? ticks < o.ticks : pid < o.pid; }
};

QByteArray exeOf(const QByteArray& pid)
{
    char buf[4096];
    const ssize_t n = readlink(("/proc/" + pid + "/exe").constData(), buf, sizeof buf);
    return n > 0 ? QByteArray(buf, int(n)) : QByteArray();
}

StartKey startOf(const QByteArray& pid)
{
    QFile stat(QString::fromLatin1("/proc/" + pid + "/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The command name may hold blanks and brackets: fields are counted
    // from its closing bracket; the start time is the 22nd field.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    bool ok = false;
    const qint64 ticks = fields.size() > 19 ? fields[19].toLongLong(&ok) : -1;
    return ok ? StartKey{ticks, pid.toLongLong()} : StartKey{};
}

// The session bus a process was started with: the player of another
// session (another desktop of the same user) takes its own launches.
QByteArray busOf(const QByteArray& pid)
{
    QFile environ(QString::fromLatin1("/proc/" + pid + "/environ"));
    if (!environ.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray key = "DBUS_SESSION_BUS_ADDRESS=";
    for (const QByteArray& entry : environ.readAll().split('\0'))
        if (entry.startsWith(key))
            return entry.mid(key.size());
    return QByteArray();
}

} // namespace

bool EarlierLaunchRunning(qint64 running)
{
    const QByteArray self = QByteArray::number(qint64(getpid()));
    const QByteArray exe = exeOf(self);
    const StartKey mine = startOf(self);
    const QByteArray bus = busOf(self);
    if (exe.isEmpty() || mine.ticks < 0)
        return false;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == getpid() || pid == running)
            continue;
        const QByteArray name = entry.toLatin1();
        // Another user's processes, and ended ones, show no executable.
        if (exeOf(name) != exe || busOf(name) != bus)
            continue;
        const StartKey other = startOf(name);
        if (other.ticks >= 0 && other < mine)
            return true;
    }
    return false;
}

bool ForwardLaunch(const QString& busName, const ForwardedLaunch& launch, int budgetMs)
{
    const std::int64_t deadline = MonotonicMs() + budgetMs;
    const auto left = [&] { return int(deadline - MonotonicMs()); };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // A copy that is still starting takes its name once its windows are made.
    qint64 running = 0;
    for (;;) {
        const QDBusReply<uint> pid = bus.interface()->servicePid(busName);
        if (pid.isValid()) {
            running = pid.value();
            break;
        }
        if (left() <= 0)
            return false;
        QThread::msleep(20);
    }
    // Launches made one after another, a file manager's say, arrive in their order.
    while (EarlierLaunchRunning(running)) {
        if (left() <= 0)
            return false;
        QThread::msleep(10);
    }
    qDBusRegisterMetaType<QList<QByteArray>>();
    QDBusMessage call = QDBusMessage::createMethodCall(busName, QLatin1String(LaunchObjectPath),
                                                      QLatin1String(LaunchInterface), QStringLiteral("Open"));
    call << QVariant::fromValue(launch.arguments) << launch.folder << qint64(deadline);
    const QDBusMessage reply = bus.call(call, QDBus::Block, std::max(1, left()));
    return reply.type() == QDBusMessage::ReplyMessage;
}
