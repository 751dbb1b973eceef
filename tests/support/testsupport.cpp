/*
 * Gives tests temporary user folders and a file writer, and reads the state of processes from
 * /proc. The /proc readers share procFile, which answers empty bytes when an entry cannot be
 * opened, so a process that has gone yields an empty result, not an error.
 */
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

void isolateUserFolders()
{
    // Static, so the folder lasts until the process exits and a second call uses the same one.
    static QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/config"));
    QDir().mkpath(dir.path() + QStringLiteral("/runtime"));
    QDir().mkpath(dir.path() + QStringLiteral("/data"));
    QDir().mkpath(dir.path() + QStringLiteral("/state"));
    // The XDG rules want the runtime folder open to its owner alone.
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
    // close() stands first so that the descriptor is closed even after a failed write; an error it
    // reports counts too.
    if (fd >= 0)
        ok = ::close(fd) == 0 && ok;
    if (!ok)
        qFatal("cannot write %s", path.constData());
}

namespace {
QByteArray procFile(int pid, const char* name)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "pid (comm) state ppid ...": the name may hold blanks and brackets.
QByteArray nameIn(const QByteArray& stat)
{
    const qsizetype open = stat.indexOf('(');
    return stat.mid(open + 1, stat.lastIndexOf(')') - open - 1);
}
} // namespace

QList<QByteArray> statOf(int pid)
{
    // Cutting after the last bracket keeps blanks in the name from shifting the fields: "7 (my
    // prog) S 1 7" gives "S", "1", "7", so index 0 is the state and 1 the parent.
    const QByteArray stat = procFile(pid, "stat");
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>() : stat.mid(close + 2).trimmed().split(' ');
}

int childRunning(const QByteArray& program)
{
    int found = 0;
    DIR* proc = ::opendir("/proc");
    while (proc && !found) {
        const dirent* e = ::readdir(proc);
        if (!e)
            break;
        bool number = false;
        const int pid = QByteArray(e->d_name).toInt(&number);
        if (!number)
            continue;
        const QList<QByteArray> fields = statOf(pid);
        // The process may end between the two reads; its name is then empty and does not match.
        if (fields.size() > 1 && fields[1].toInt() == ::getpid() && nameIn(procFile(pid, "stat")) == program.left(15))
            found = pid;
    }
    if (proc)
        ::closedir(proc);
    return found;
}

QByteArray limitOf(int pid, const QByteArray& name)
{
    // "Max open files  1024  4096  files" leaves "1024 4096 files" once the name is cut and blanks
    // are collapsed; the first is the soft limit.
    for (const QByteArray& line : procFile(pid, "limits").split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).simplified().split(' ').value(0);
    return QByteArray();
}

QByteArray statusOf(int pid, const QByteArray& field)
{
    // The colon keeps "Seccomp" from matching "Seccomp_filters:".
    for (const QByteArray& line : procFile(pid, "status").split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).simplified();
    return QByteArray();
}

bool processEnded(int pid)
{
    const QList<QByteArray> fields = statOf(pid);
    return fields.isEmpty() || fields[0] == "Z";
}
