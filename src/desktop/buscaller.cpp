#include "desktop/buscaller.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QHash>
#include <QMutex>

#include <unistd.h>

const char CallerRefusal[] = "the player takes calls of its own user only";

bool CallerIsThisUser(const QDBusConnection& bus, const QDBusMessage& call)
{
    static QMutex mutex;
    static QHash<QString, bool> known;
    const QString sender = call.service();
    {
        QMutexLocker lock(&mutex);
        if (const auto it = known.constFind(sender); it != known.constEnd())
            return it.value();
    }
    QDBusConnectionInterface* daemon = bus.interface();
    const QDBusReply<uint> uid = daemon ? daemon->serviceUid(sender) : QDBusReply<uint>();
    const bool own = uid.isValid() && uid.value() == uint(::getuid());
    // Only what the bus answered is kept; a sender that is gone is asked again, and refused then.
    if (uid.isValid()) {
        QMutexLocker lock(&mutex);
        // Names come and go: a long run keeps a bounded list.
        if (known.size() >= 4096)
            known.clear();
        known.insert(sender, own);
    }
    return own;
}
