#include "disc/discreader.h"
#include "platform/backgroundjob.h"
#include "platform/sharedbytes.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stop_token>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

constexpr const char* readerName = "merlodisc-discinfo";

SharedBytes& readerOverride()
{
    static SharedBytes& path = *new SharedBytes;
    return path;
}

// A descriptor that stays open as it is, moved out of the way of the
// child's standard descriptors and its descriptor 3.
struct Descriptor {
    explicit Descriptor(int fd = -1)
        : fd(fd)
    {
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

int highCopy(int fd)
{
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
}

int msLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : int(left);
}

// Waits for the child to end until the deadline, or until it is no longer
// wanted, then ends its whole group (the child is left unreaped until
// then, so that its number, which names the group, cannot pass to another
// process meanwhile); true when it ended by itself with success.
bool reap(pid_t pid, Clock::time_point deadline, const std::stop_token& stop, int* waitStatus)
{
    for (;;) {
        siginfo_t info{};
        const int waited = ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (waited == 0 && info.si_pid == pid)
            break;
        if (waited < 0 && errno != EINTR)
            break;
        if (Clock::now() >= deadline || stop.stop_requested())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (waitStatus)
        *waitStatus = status;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

void SetDiscReaderPath(const QByteArray& path)
{
    readerOverride().set(path);
}

QByteArray DiscReaderPath()
{
    if (QByteArray path = readerOverride().get(); !path.isEmpty())
        return path;
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return QByteArray();
    const QByteArray self(exe, n);
    return self.left(self.lastIndexOf('/') + 1) + readerName;
}

std::optional<DiscAnswer> RunDiscReader(const QList<QByteArray>& arguments, int dataFd, int timeoutMs,
                                        int* waitStatus)
{
    if (waitStatus)
        *waitStatus = -1;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // A job that no one wants any more wakes the wait below and ends the
    // reader: a stalled drive keeps neither the job's thread nor the reader.
    const std::stop_token stop = BackgroundJob::currentStop();
    Descriptor given(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (given.fd < 0 || stop.stop_requested())
        return std::nullopt;
    const std::stop_callback giveUp(stop, [fd = given.fd] {
        const std::uint64_t one = 1;
        (void)!::write(fd, &one, sizeof one);
    });
    const QByteArray program = DiscReaderPath();
    if (program.isEmpty() || ::access(program.constData(), X_OK) != 0)
        return std::nullopt;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return std::nullopt;
    Descriptor readEnd(highCopy(ends[0]));
    Descriptor writeEnd(highCopy(ends[1]));
    ::close(ends[0]);
    ::close(ends[1]);
    Descriptor data(dataFd >= 0 ? highCopy(dataFd) : -1);
    if (readEnd.fd < 0 || writeEnd.fd < 0 || (dataFd >= 0 && data.fd < 0))
        return std::nullopt;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 1);
    if (data.fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, data.fd, 3);
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    // Signals as a fresh program has them, whatever this thread blocks or ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // A session of its own from its first instruction: the group that is
    // ended at the deadline holds all it may have started.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    QList<QByteArray> words{program};
    words += arguments;
    QList<char*> argv;
    for (QByteArray& w : words)
        argv.append(w.data());
    argv.append(nullptr);
    pid_t pid = 0;
    const int started = ::posix_spawn(&pid, program.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(writeEnd.fd);
    writeEnd.fd = -1;
    if (started != 0)
        return std::nullopt;

    // The answer is read as it comes, up to its largest size, until the
    // reader closes its end or its time is up.
    QByteArray answer;
    bool complete = false;
    for (;;) {
        pollfd p[2] = {{readEnd.fd, POLLIN, 0}, {given.fd, POLLIN, 0}};
        const int ready = ::poll(p, 2, msLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || p[1].revents)
            break;
        char buffer[16384];
        const ssize_t n = ::read(readEnd.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            complete = n == 0;
            break;
        }
        answer.append(buffer, n);
        if (answer.size() > maxDiscAnswerBytes)
            break;
    }
    const bool succeeded = reap(pid, complete ? deadline : Clock::now(), stop, waitStatus);
    if (!complete || !succeeded)
        return std::nullopt;
    return ParseDiscAnswer(answer);
}
