#include "disc/confinement.h"

#include <seccomp.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace {
#if defined(__x86_64__) || defined(__aarch64__)
constexpr bool canTrap = true;
#else
constexpr bool canTrap = false;
#endif

// What the handler of trapped calls knows, fixed before the filter is
// loaded: it runs inside a library's call and allocates nothing.
struct Held {
    char name[4096];
    int statFd;
    int opens[maxHeldOpens];
    int count;
    int next;
};
Held held[maxHeldFiles];
int heldCount = 0;

[[noreturn]] void breakRule()
{
    // A call the filter does not allow: the kernel ends the process as for
    // any other broken rule, and were it allowed it would end it too.
    for (;;)
        ::syscall(SYS_kill, ::syscall(SYS_getpid), SIGKILL);
}

#if defined(__x86_64__)
long argument(const ucontext_t* context, int i)
{
    static constexpr int registers[] = {REG_RDI, REG_RSI, REG_RDX, REG_R10, REG_R8, REG_R9};
    return long(context->uc_mcontext.gregs[registers[i]]);
}
void setResult(ucontext_t* context, long result)
{
    context->uc_mcontext.gregs[REG_RAX] = result;
}
#elif defined(__aarch64__)
long argument(const ucontext_t* context, int i)
{
    return long(context->uc_mcontext.regs[i]);
}
void setResult(ucontext_t* context, long result)
{
    context->uc_mcontext.regs[0] = static_cast<unsigned long>(result);
}
#endif

const Held& heldNamed(const char* path)
{
    for (int i = 0; i < heldCount; ++i)
        if (std::strcmp(path, held[i].name) == 0)
            return held[i];
    breakRule();
}

// The result of a call as the kernel gives it: a negative error number.
long raw(long result)
{
    return result < 0 ? -errno : result;
}

long statOf(int fd, long buffer)
{
    return raw(::syscall(SYS_fstat, fd, buffer));
}

// Each open of a held name takes its next descriptor; one open more than
// foreseen is a broken rule like any other.
long openHeld(const char* path)
{
    Held& file = const_cast<Held&>(heldNamed(path));
    if (file.next >= file.count)
        breakRule();
    return file.opens[file.next++];
}

[[maybe_unused]] void onTrappedCall(int, siginfo_t* info, void* contextPointer)
{
#if defined(__x86_64__) || defined(__aarch64__)
    auto* context = static_cast<ucontext_t*>(contextPointer);
    const int savedErrno = errno;
    const auto text = [context](int i) { return reinterpret_cast<const char*>(argument(context, i)); };
    long result = 0;
    switch (info->si_syscall) {
    case SYS_openat:
        // The held names are absolute, so the folder descriptor plays no part.
        result = openHeld(text(1));
        break;
#ifdef SYS_open
    case SYS_open:
        result = openHeld(text(0));
        break;
#endif
    case SYS_newfstatat:
        if (text(1)[0] == '\0' && (argument(context, 3) & AT_EMPTY_PATH))
            result = statOf(int(argument(context, 0)), argument(context, 2));
        else
            result = statOf(heldNamed(text(1)).statFd, argument(context, 2));
        break;
#ifdef SYS_stat
    case SYS_stat:
    case SYS_lstat:
        result = statOf(heldNamed(text(0)).statFd, argument(context, 1));
        break;
#endif
    default:
        breakRule();
    }
    setResult(context, result);
    errno = savedErrno;
#else
    (void)info;
    (void)contextPointer;
    breakRule();
#endif
}

bool limit(int resource, rlim_t value)
{
    const rlimit bound{value, value};
    return ::setrlimit(resource, &bound) == 0;
}

bool loadFilter(const Confinement& c, const QList<int>& readable)
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (!filter)
        return false;
    bool ok = true;
    const auto add = [&](uint32_t action, int call) { ok = ok && seccomp_rule_add(filter, action, call, 0) == 0; };
    const auto onFd = [&](int call, int fd) {
        ok = ok && seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1, SCMP_A0_32(SCMP_CMP_EQ, uint32_t(fd))) == 0;
    };
    // Opening and looking up by name: only the held names, by the handler.
    for (int call : {SCMP_SYS(openat), SCMP_SYS(newfstatat)})
        add(SCMP_ACT_TRAP, call);
#ifdef SYS_open
    add(SCMP_ACT_TRAP, SCMP_SYS(open));
#endif
#ifdef SYS_stat
    add(SCMP_ACT_TRAP, SCMP_SYS(stat));
    add(SCMP_ACT_TRAP, SCMP_SYS(lstat));
#endif
    // Reading what it holds; a drive also takes its requests.
    for (int fd : readable) {
        for (int call : {SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(readv), SCMP_SYS(preadv), SCMP_SYS(lseek)})
            onFd(call, fd);
        if (c.drive)
            onFd(SCMP_SYS(ioctl), fd);
    }
    // Its answer.
    onFd(SCMP_SYS(write), 1);
    onFd(SCMP_SYS(writev), 1);
    // Memory, time, its own descriptors and signals, and the end.
    for (int call : {SCMP_SYS(fstat), SCMP_SYS(close), SCMP_SYS(brk), SCMP_SYS(mmap), SCMP_SYS(munmap),
                     SCMP_SYS(mremap), SCMP_SYS(mprotect), SCMP_SYS(madvise), SCMP_SYS(futex),
                     SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres), SCMP_SYS(gettimeofday), SCMP_SYS(getpid),
                     SCMP_SYS(gettid), SCMP_SYS(sched_yield), SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigreturn),
                     SCMP_SYS(sigaltstack), SCMP_SYS(restart_syscall), SCMP_SYS(exit), SCMP_SYS(exit_group)})
        add(SCMP_ACT_ALLOW, call);
    ok = ok && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return ok;
}
} // namespace

bool ConfineReader(const Confinement& c)
{
    if (!canTrap || c.files.size() > maxHeldFiles)
        return false;
    QList<int> readable = c.readable;
    heldCount = 0;
    for (const HeldFile& f : c.files) {
        Held& h = held[heldCount++];
        if (f.name.size() >= qsizetype(sizeof h.name) || f.opens.size() > maxHeldOpens || f.statFd < 0)
            return false;
        std::memcpy(h.name, f.name.constData(), std::size_t(f.name.size()) + 1);
        h.statFd = f.statFd;
        h.count = 0;
        h.next = 0;
        for (int fd : f.opens) {
            if (fd < 0)
                return false;
            h.opens[h.count++] = fd;
        }
        readable += f.opens;
        readable.append(f.statFd);
    }
    int highest = 2;
    for (int fd : readable)
        highest = std::max(highest, fd);

    // The time zone is read now: later the C library would look for its file.
    if (::setenv("TZ", "UTC0", 1) != 0)
        return false;
    ::tzset();

    // A session of its own: the player ends the group, grandchildren too.
    if (::getsid(0) != ::getpid() && ::setsid() < 0)
        return false;
    if (!limit(RLIMIT_NOFILE, rlim_t(highest) + 1) || !limit(RLIMIT_NPROC, 0) || !limit(RLIMIT_FSIZE, rlim_t(c.answerBytes)))
        return false;

    struct sigaction trap {};
    trap.sa_sigaction = onTrappedCall;
    trap.sa_flags = SA_SIGINFO;
    sigemptyset(&trap.sa_mask);
    sigset_t sys;
    sigemptyset(&sys);
    sigaddset(&sys, SIGSYS);
    if (::sigaction(SIGSYS, &trap, nullptr) != 0 || ::sigprocmask(SIG_UNBLOCK, &sys, nullptr) != 0)
        return false;
    return loadFilter(c, readable);
}
