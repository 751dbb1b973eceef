/*
 * Holds a lock on a file for as long as one process keeps it open. acquire finds a private folder,
 * opens the file there and tries the lock without waiting. The lock belongs to the open
 * descriptor, so the system drops it even when the program crashes, and a leftover file blocks
 * nobody.
 */
#include "desktop/instancelock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray errorText(int error)
{
    return QByteArray(std::strerror(error));
}

void say(QByteArray* why, const QByteArray& text)
{
    if (why)
        *why = text;
}
} // namespace

InstanceLock::~InstanceLock()
{
    release();
}

QByteArray InstanceLock::lockFolder(QByteArray* why)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime.startsWith('/') && stat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_uid == getuid())
        return runtime;
    // A folder only this user can enter, so nobody else can plant the lock.
    QByteArray base = qgetenv("TMPDIR");
    if (!base.startsWith('/'))
        base = "/tmp";
    while (base.size() > 1 && base.endsWith('/'))
        base.chop(1);
    const QByteArray folder = base + "/merlodisc-" + QByteArray::number(uint(getuid()));
    if (mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
        say(why, "cannot create the folder " + folder + ": " + errorText(errno));
        return QByteArray();
    }
    // An existing folder is accepted by mkdir's EEXIST, so it is checked here. lstat does not
    // follow a symbolic link, which therefore fails the directory test.
    if (lstat(folder.constData(), &st) != 0) {
        say(why, "cannot use the folder " + folder + ": " + errorText(errno));
        return QByteArray();
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
        say(why, folder + " is not a private folder of this user");
        return QByteArray();
    }
    return folder;
}

QByteArray InstanceLock::lockPath(const QByteArray& name, QByteArray* why)
{
    const QByteArray folder = lockFolder(why);
    if (folder.isEmpty())
        return QByteArray();
    QByteArray file = name;
    file.replace('/', '_');   // the name is one file name, never a path
    file.replace('\0', '_');
    // The right end is kept, where InstanceLockName puts its digest. 240 bytes and ".lock" make
    // 245, within the usual limit of 255 for a file name.
    if (file.size() > 240)
        file = file.right(240);
    return folder + '/' + file + ".lock";
}

InstanceLock::Result InstanceLock::acquire(const QByteArray& name)
{
    // A second open of the same file would conflict with this object's own lock, so that one goes
    // first.
    release();
    problem_.clear();
    const QByteArray path = lockPath(name, &problem_);
    if (path.isEmpty())
        return Unavailable;
    const int fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        problem_ = "cannot open the lock file " + path + ": " + errorText(errno);
        return Unavailable;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        problem_ = "the lock file " + path + " is not a regular file";
        return Unavailable;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved because close may change errno.
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK)
            return HeldByAnother;
        problem_ = "cannot lock " + path + ": " + errorText(error);
        return Unavailable;
    }
    fd_ = fd;
    return Acquired;
}

// Closing drops the lock. The file stays: if it were removed, two starts could lock different
// files under one name.
void InstanceLock::release()
{
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}
