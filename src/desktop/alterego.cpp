#include "desktop/alterego.h"

#include "platform/application.h"
#include "desktop/forwardedlaunch.h"
#include "desktop/instancelock.h"
#include "desktop/launchorder.h"

#include <QString>

QByteArray InstanceName;
bool FirstInstance = false;
QByteArray InstanceGuardProblem;

namespace {
InstanceLock& instanceMutex()
{
    static InstanceLock lock;
    return lock;
}

LaunchOrder& launchOrder()
{
    static LaunchOrder order;
    return order;
}

// How long a start waits for the starts made before it.
constexpr int OrderWaitMs = 2000;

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
    const QByteArray lockName = InstanceLockName(exe);
    // Starts made together (a file manager's, one per file): the one started
    // first runs, and the others hand it their files in their order. So the
    // lock is tried only once every start made before this one has taken
    // its part: a later start never holds it while an earlier one looks.
    const QByteArray lockPath = InstanceLock::lockPath(lockName);
    if (!lockPath.isEmpty() && launchOrder().Begin(lockPath + ".starts"))
        launchOrder().WaitForEarlierParts(MonotonicMs() + OrderWaitMs);
    const InstanceLock::Result result = instanceMutex().acquire(lockName);
    launchOrder().Tell(result == InstanceLock::HeldByAnother ? LaunchOrder::HandsOver : LaunchOrder::Runs);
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
    launchOrder().End();
    if (FirstInstance)
        instanceMutex().release();
}

bool EarlierStartsHandedOver(std::int64_t deadlineMs)
{
    return launchOrder().WaitForEarlierHandOvers(deadlineMs);
}
