/*
 * Names a lock after the executable's path and tries to take it; FirstInstance holds the outcome,
 * and the clean-up releases the lock only if this process took it.
 */
#include "app/alterego.h"

#include "app/application.h"
#include "platform/instancelock.h"

#include <QString>

QByteArray InstanceName;
bool FirstInstance = false;

namespace {
InstanceLock& instanceMutex()
{
    static InstanceLock lock;
    return lock;
}
}

// "/opt/app" becomes "APPLICATION-_OPT_APP"; paths that differ only in letter case share one name.
QByteArray MakeInstanceName(const QByteArray& exePath)
{
    QByteArray name = QString::fromLocal8Bit("APPLICATION-" + exePath).toUpper().toLocal8Bit();
    name.replace('/', '_');
    return name;
}

void AlterEgoSetUp()
{
    FirstInstance = false;
    InstanceName = MakeInstanceName(Application::exeName());
    FirstInstance = instanceMutex().acquire(InstanceName);
}

void AlterEgoCleanUp()
{
    if (FirstInstance)
        instanceMutex().release();
}
