#include "desktop/alterego.h"

#include "platform/application.h"
#include "desktop/instancelock.h"
#include "desktop/launchforwarder.h"

#include <QString>
#include <QThread>

#include <chrono>

QByteArray InstanceName;
bool FirstInstance = false;
QByteArray InstanceGuardProblem;

namespace {
InstanceLock& instanceMutex()
{
    static InstanceLock lock;
    return lock;
}

// FNV-1a: stable across runs and builds, which the lock name must be.
quint64 digest(const QByteArray& bytes)
{
    quint64 h = 14695981039346656037ull;
    for (char c : bytes) {
        h ^= quint8(c);
        h *= 1099511628211ull;
    }
    return h;
}
}

QByteArray MakeInstanceName(const QByteArray& exePath)
{
    QByteArray name = QString::fromLocal8Bit("APPLICATION-" + exePath).toUpper().toLocal8Bit();
    name.replace('/', '_');
    return name;
}

QByteArray InstanceLockName(const QByteArray& exePath)
{
    QByteArray name = MakeInstanceName(exePath);
    // The digest stays whole when a long name is cut.
    if (name.size() > 200)
        name = name.right(200);
    return name + '-' + QByteArray::number(digest(exePath), 16).rightJustified(16, '0');
}

QString InstanceBusName(const QByteArray& exePath)
{
    return QStringLiteral("org.merlodisc.Launch.i") + QString::fromLatin1(QByteArray::number(digest(exePath), 16).rightJustified(16, '0'));
}

void AlterEgoSetUp()
{
    FirstInstance = false;
    InstanceGuardProblem.clear();
    const QByteArray exe = Application::exeName();
    InstanceName = MakeInstanceName(exe);
    InstanceLock::Result result = instanceMutex().acquire(InstanceLockName(exe));
    // Starts made together (a file manager's, one per file): the one started
    // first runs, and the others hand it their files in their order. A later
    // one that reached the lock first leaves it to the earlier ones.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (result == InstanceLock::Acquired && EarlierLaunchRunning(0) && std::chrono::steady_clock::now() < giveUp) {
        instanceMutex().release();
        QThread::msleep(10);
        result = instanceMutex().acquire(InstanceLockName(exe));
    }
    switch (result) {
    case InstanceLock::Acquired:
        FirstInstance = true;
        break;
    case InstanceLock::HeldByAnother:
        break;
    case InstanceLock::Unavailable:
        // Only a running copy ends the start; a lock that cannot be made
        // must not keep the user from the program.
        FirstInstance = true;
        InstanceGuardProblem = instanceMutex().problem();
        break;
    }
}

void AlterEgoCleanUp()
{
    if (FirstInstance)
        instanceMutex().release();
}
