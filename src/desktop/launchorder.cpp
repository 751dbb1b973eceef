#include "desktop/launchorder.h"

#include "desktop/forwardedlaunch.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace {

// When a process started: clock ticks since boot, then its number, which
// parts starts made in the same tick in the order they were made.
struct StartKey {
    qint64 ticks = -1;
    qint64 pid = 0;
    bool operator<(const StartKey& o) const { return ticks != o.ticks ? ticks < o.ticks : pid < o.pid; }
    // The name of the start's note, without its part.
    QByteArray note() const { return QByteArray::number(pid) + '-' + QByteArray::number(ticks); }
};

QByteArray readFile(const QByteArray& path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray exeOf(const QByteArray& pid)
{
    char buf[4096];
    const ssize_t n = readlink(("/proc/" + pid + "/exe").constData(), buf, sizeof buf);
    return n > 0 ? QByteArray(buf, int(n)) : QByteArray();
}

StartKey startOf(qint64 pid)
{
    const QByteArray line = readFile("/proc/" + QByteArray::number(pid) + "/stat");
    // The command name may hold blanks and brackets: fields are counted
    // from its closing bracket; the start time is the 22nd field.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    bool ok = false;
    const qint64 ticks = fields.size() > 19 ? fields[19].toLongLong(&ok) : -1;
    return ok ? StartKey{ticks, pid} : StartKey{};
}

// The session bus a process was started with: the player of another
// session (another desktop of the same user) takes its own launches.
QByteArray busOf(const QByteArray& pid)
{
    const QByteArray key = "DBUS_SESSION_BUS_ADDRESS=";
    for (const QByteArray& entry : readFile("/proc/" + pid + "/environ").split('\0'))
        if (entry.startsWith(key))
            return entry.mid(key.size());
    return QByteArray();
}

int openPidfd(qint64 pid)
{
    return int(syscall(SYS_pidfd_open, pid_t(pid), 0));
}

std::int64_t msOf(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

constexpr char RunsPart[] = ".runs";
constexpr char HandsOverPart[] = ".hands";

} // namespace

std::int64_t BootClockMs()
{
    return msOf(CLOCK_BOOTTIME);
}

std::int64_t ProcessStartMs()
{
    const StartKey mine = startOf(getpid());
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (mine.ticks < 0 || ticksPerSecond <= 0)
        return BootClockMs();
    return mine.ticks * 1000 / ticksPerSecond;
}

LaunchOrder::~LaunchOrder()
{
    End();
}

bool LaunchOrder::Begin(const QByteArray& notes)
{
    End();
    const qint64 self = getpid();
    const StartKey mine = startOf(self);
    if (mine.ticks < 0 || notes.isEmpty())
        return false;
    // A folder only this user can enter, so no other can leave a note in it.
    if (mkdir(notes.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (lstat(notes.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077))
        return false;
    // Watched before any note is looked for: a note left after that look wakes the wait.
    watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ < 0 || inotify_add_watch(watch_, notes.constData(), IN_CREATE | IN_MOVED_TO) < 0) {
        forget();
        return false;
    }
    folder_ = notes;
    mine_ = mine.note();

    const QByteArray selfName = QByteArray::number(self);
    const QByteArray exe = exeOf(selfName);
    const QByteArray bus = busOf(selfName);
    if (exe.isEmpty())
        return true;
    DIR* proc = opendir("/proc");
    if (!proc)
        return true;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const qint64 pid = std::strtoll(entry->d_name, &end, 10);
        if (pid <= 0 || *end || pid == self)
            continue;
        const QByteArray name(entry->d_name);
        // Another user's processes, and ended ones, show no executable.
        if (exeOf(name) != exe || busOf(name) != bus)
            continue;
        const StartKey other = startOf(pid);
        if (other.ticks < 0 || !(other < mine))
            continue;
        const int pidfd = openPidfd(pid);
        if (pidfd < 0)
            continue;
        // The handle is of the process that has the number now: the start
        // seen a moment ago, unless it ended and its number went to another.
        if (startOf(pid).ticks != other.ticks) {
            close(pidfd);
            continue;
        }
        earlier_.append({pidfd, other.note()});
    }
    closedir(proc);
    return true;
}

bool LaunchOrder::ended(const Earlier& e) const
{
    pollfd p{e.pidfd, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

bool LaunchOrder::told(const Earlier& e, const char* part) const
{
    return access((folder_ + '/' + e.note + part).constData(), F_OK) == 0;
}

bool LaunchOrder::wait(std::int64_t deadlineMs, bool handOversOnly)
{
    for (;;) {
        // Emptied before the look: a note left after it still wakes the poll.
        char events[4096];
        while (watch_ >= 0 && read(watch_, events, sizeof events) > 0) {
        }
        QList<pollfd> fds{{watch_, POLLIN, 0}};
        for (const Earlier& e : std::as_const(earlier_)) {
            if (ended(e) || told(e, RunsPart) || (!handOversOnly && told(e, HandsOverPart)))
                continue;
            fds.append({e.pidfd, POLLIN, 0});
        }
        if (fds.size() == 1)
            return true;
        const std::int64_t left = deadlineMs - MonotonicMs();
        if (left <= 0)
            return false;
        if (poll(fds.data(), nfds_t(fds.size()), int(std::min<std::int64_t>(left, INT_MAX))) < 0 && errno != EINTR)
            return false;
    }
}

bool LaunchOrder::WaitForEarlierParts(std::int64_t deadlineMs)
{
    return wait(deadlineMs, false);
}

bool LaunchOrder::WaitForEarlierHandOvers(std::int64_t deadlineMs)
{
    return wait(deadlineMs, true);
}

void LaunchOrder::Tell(Part part)
{
    if (folder_.isEmpty() || !told_.isEmpty())
        return;
    const QByteArray path = folder_ + '/' + mine_ + (part == Runs ? RunsPart : HandsOverPart);
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    close(fd);
    told_ = path;
    if (part != Runs)
        return;
    // The running copy clears the notes of starts that died without
    // taking theirs away; a start's number and time never come back.
    if (DIR* dir = opendir(folder_.constData())) {
        while (const dirent* entry = readdir(dir)) {
            const QByteArray name(entry->d_name);
            const qsizetype dash = name.indexOf('-'), dot = name.indexOf('.');
            if (dash <= 0 || dot <= dash || name.left(dot) == mine_)
                continue;
            if (startOf(name.left(dash).toLongLong()).note() != name.left(dot))
                unlink((folder_ + '/' + name).constData());
        }
        closedir(dir);
    }
}

void LaunchOrder::End()
{
    if (!told_.isEmpty())
        unlink(told_.constData());
    told_.clear();
    forget();
}

void LaunchOrder::forget()
{
    for (const Earlier& e : std::as_const(earlier_))
        close(e.pidfd);
    earlier_.clear();
    if (watch_ >= 0)
        close(watch_);
    watch_ = -1;
    folder_.clear();
    mine_.clear();
}
