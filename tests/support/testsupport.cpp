#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>

void isolateUserFolders()
{
    static QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/config"));
    QDir().mkpath(dir.path() + QStringLiteral("/runtime"));
    QDir().mkpath(dir.path() + QStringLiteral("/data"));
    QFile::setPermissions(dir.path() + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path() + QStringLiteral("/runtime")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/data")));
    // No session bus: nothing reaches the user's desktop, and none is started.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(dir.path()) + "/no-bus");
}

void writeTestFile(const QByteArray& path, const QByteArray& bytes)
{
    QFile f(QFile::decodeName(path));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", path.constData());
}
