#include "platform/safefile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

ScopedFd::~ScopedFd()
{
    if (fd >= 0)
        ::close(fd);
}

namespace {

// "a" gives ".", "/a" gives "/" and "/x/a" gives "/x".
QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// One write may take just part of the data, so the loop goes on from where it stopped; a call
// interrupted by a signal is repeated.
bool writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Temporary files of earlier saves of this target whose writer is gone: a
// live save holds a lock on its file.
void removeStaleTemps(const QByteArray& folder, const QByteArray& prefix)
{
    DIR* dir = opendir(folder.constData());
    if (!dir)
        return;
    const int dfd = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
        const QByteArray name(e->d_name);
        // Six is the number of characters mkostemp puts in place of the X's.
        if (!name.startsWith(prefix) || name.size() != prefix.size() + 6)
            continue;
        // A link of this name is not followed, and a pipe cannot hold up the open.
        const int fd = openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        // The lock is refused while another save holds it. It is tried last, on a regular file of
        // this user, and kept until after the unlink.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(dfd, e->d_name, 0);
        ::close(fd);
    }
    closedir(dir);
}

} // namespace

int OpenRegularFile(const QByteArray& path)
{
    if (path.isEmpty() || path.contains('\0')) {
        errno = ENOENT;
        return -1;
    }
    // Refused by its type before the open, which for some devices acts.
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    // Without O_NONBLOCK, a pipe put there since the check could block the open; O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    // It may have been swapped since the check.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    // The flag was wanted for the open alone, so callers get an ordinary blocking descriptor.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

ReadResult ReadRegularFile(const QByteArray& path, qint64 maxBytes, QByteArray& bytes)
{
    bytes.clear();
    ScopedFd f;
    f.fd = OpenRegularFile(path);
    if (f.fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing
            : errno == EINVAL                      ? ReadResult::NotRegular
                                                   : ReadResult::Failed;
    struct stat st;
    if (fstat(f.fd, &st) != 0)
        return ReadResult::Failed;
    if (st.st_size > maxBytes)
        return ReadResult::TooLarge;
    QByteArray data;
    data.resize(qsizetype(st.st_size));
    qsizetype got = 0;
    for (;;) {
        if (got == data.size()) {
            // The file may have grown since; read on up to the cap.
            if (data.size() >= maxBytes + 1)
                break;
            data.resize(std::min<qint64>(maxBytes + 1, data.size() + 65536));
        }
        const ssize_t n = ::read(f.fd, data.data() + got, size_t(data.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ReadResult::Failed;
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxBytes)
        return ReadResult::TooLarge;
    data.truncate(got);
    bytes = data;
    return ReadResult::Ok;
}

namespace {
// As the kernel decides with fs.protected_symlinks on, whatever this
// system's setting: the follower owns the link, or its folder is not both
// sticky and writable by all, or the link's owner owns the folder too.
bool followable(const QByteArray& link, const struct stat& linkStat)
{
    if (linkStat.st_uid == geteuid())
        return true;
    struct stat folder;
    if (::stat(folderOf(link).constData(), &folder) != 0)
        return false;
    if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH))
        return true;
    return folder.st_uid == linkStat.st_uid;
}
} // namespace

LinkTarget FinalLinkTarget(const QByteArray& path)
{
    QByteArray p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(p.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return {LinkTarget::Found, p};
        if (!followable(p, st))
            return {LinkTarget::Foreign, p};
        QByteArray target(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = readlink(p.constData(), target.data(), size_t(target.size()));
        if (n < 0 || n >= target.size())
            return {LinkTarget::Loop, QByteArray()};
        target.truncate(n);
        if (target.isEmpty())
            return {LinkTarget::Loop, QByteArray()};
        p = target.startsWith('/') ? target : (folderOf(p) == "/" ? "/" + target : folderOf(p) + '/' + target);
    }
    return {LinkTarget::Loop, QByteArray()};
}

QByteArray SystemReason(int reason)
{
    char buffer[256];
    return reason ? QByteArray(strerror_r(reason, buffer, sizeof buffer)) : QByteArray();
}

// The name alone is hashed, as the temporary file lies in the target's folder anyway. Padding to
// eight digits keeps the prefix the same length for every target.
QByteArray SaveTempPrefix(const QByteArray& target)
{
    // FNV-1a of the target's name: short, and the same at every save.
    quint32 h = 2166136261u;
    for (char c : nameOf(target)) {
        h ^= quint8(c);
        h *= 16777619u;
    }
    return ".merlo-save-" + QByteArray::number(h, 16).rightJustified(8, '0') + '.';
}

ReplaceResult ReplaceFileContent(const QByteArray& path, const QByteArray& content, int* reason)
{
    int ignored = 0;
    int& why = reason ? *reason : ignored;
    why = 0;
    // The result of a failed call, with its reason.
    const auto failed = [&why](ReplaceResult result) {
        why = errno;
        return result;
    };
    if (path.isEmpty() || path.contains('\0'))
        return ReplaceResult::BadName;
    const LinkTarget link = FinalLinkTarget(path);
    if (link.kind == LinkTarget::Loop)
        return ReplaceResult::LinkLoop;
    if (link.kind == LinkTarget::Foreign)
        return ReplaceResult::ForeignLink;
    const QByteArray& target = link.path;
    const QByteArray folder = folderOf(target);

    struct stat old;
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        return failed(ReplaceResult::IsFolder);
    }
    if (exists && access(target.constData(), W_OK) != 0)
        return failed(ReplaceResult::NotWritable);
    if (access(folder.constData(), W_OK | X_OK) != 0)
        return failed(errno == EACCES || errno == EROFS ? ReplaceResult::FolderNotWritable : ReplaceResult::CannotCreate);

    const QByteArray prefix = SaveTempPrefix(target);
    removeStaleTemps(folder, prefix);
    QByteArray temp = (folder == "/" ? QByteArray("/") : folder + '/') + prefix + "XXXXXX";
    ScopedFd f;
    f.fd = mkostemp(temp.data(), O_CLOEXEC);
    if (f.fd < 0)
        return failed(errno == EACCES || errno == EROFS ? ReplaceResult::FolderNotWritable : ReplaceResult::CannotCreate);
    // Held until the file takes the target's place: a save in progress is
    // never taken for a stale one.
    (void)flock(f.fd, LOCK_EX | LOCK_NB);
    bool committed = false;
    struct Cleanup {
        const QByteArray& temp;
        bool& committed;
        ~Cleanup()
        {
            if (!committed) {
                const int saved = errno;
                ::unlink(temp.constData());
                errno = saved;
            }
        }
    } cleanup{temp, committed};

    // mkostemp makes the file private; give it the rights the old file had,
    // or those a newly created file would get.
    mode_t mode;
    if (exists) {
        mode = old.st_mode & 07777;
        if (fchown(f.fd, old.st_uid, old.st_gid) != 0) {
            // Only root can give the file away; others keep their own.
        }
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (fchmod(f.fd, mode) != 0)
        return failed(ReplaceResult::CannotCreate);
    if (!writeAll(f.fd, content) || fsync(f.fd) != 0)
        return failed(ReplaceResult::CannotWrite);
    if (::rename(temp.constData(), target.constData()) != 0)
        return failed(ReplaceResult::CannotCreate);
    committed = true;
    const int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0)
        return failed(ReplaceResult::CannotWrite);
    return ReplaceResult::Ok;
}
