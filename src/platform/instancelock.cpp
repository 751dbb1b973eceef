/*
 * Holds a named lock as a flock on an open descriptor: lockFolder picks a folder of this user's,
 * lockPath makes a file name in it, and acquire keeps the descriptor in fd_ until release or the
 * destructor closes it. The file stays behind, but only the flock counts, so a leftover file
 * blocks nobody.
 */
#include "platform/instancelock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

InstanceLock::~InstanceLock()
{
    release();
}

QByteArray InstanceLock::lockFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!runtime.isEmpty() && runtime.startsWith('/') && stat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_uid == getuid())
        return runtime;
    // A folder only this user can enter, so nobody else can plant the lock.
    QByteArray folder = "/tmp/merlodisc-" + QByteArray::number(uint(getuid()));
    if (mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return QByteArray();
    // lstat, so that a symbolic link is refused. Mode 0755 & 077 leaves 055 and fails; 0700 leaves
    // 0.
    if (lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()
        || (st.st_mode & 077) != 0)
        return QByteArray();
    return folder;
}

QByteArray InstanceLock::lockPath(const QByteArray& name)
{
    const QByteArray folder = lockFolder();
    if (folder.isEmpty())
        return QByteArray();
    QByteArray file = name;
    file.replace('/', '_');   // the name is one file name, never a path
    // 240 and the 5 of ".lock" stay under the usual limit of 255 bytes for a file name.
    if (file.size() > 240)
        file = file.right(240);
    return folder + '/' + file + ".lock";
}

bool InstanceLock::acquire(const QByteArray& name)
{
    // A lock held before is given up first, even if the new one then fails.
    release();
    const QByteArray path = lockPath(name);
    if (path.isEmpty())
        return false;
    // Close-on-exec: a program started from here would otherwise inherit the descriptor and could
    // keep the lock after this process ends.
    const int fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void InstanceLock::release()
{
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}
