#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

void isolateUserFolders()
{
    static QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/config"));
    QDir().mkpath(dir.path() + QStringLiteral("/runtime"));
    QDir().mkpath(dir.path() + QStringLiteral("/data"));
    QDir().mkpath(dir.path() + QStringLiteral("/state"));
    QFile::setPermissions(dir.path() + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path() + QStringLiteral("/runtime")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/data")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.path() + QStringLiteral("/state")));
    // No session bus: nothing reaches the user's desktop, and none is started.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(dir.path()) + "/no-bus");
}

void writeTestFile(const QByteArray& path, const QByteArray& bytes)
{
    // By the path's bytes: names that are not valid UTF-8 must stay as given.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    if (fd >= 0)
        ok = ::close(fd) == 0 && ok;
    if (!ok)
        qFatal("cannot write %s", path.constData());
}
