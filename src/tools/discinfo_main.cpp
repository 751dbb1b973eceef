// merlodisc-discinfo KIND NAME [PATH [entries]]: the disc reader. Reads the
// structure of a disc for the player and answers on standard output in the
// form that disc/discanswer.h describes: the tracks of a Video CD
// or Super Video CD, or with PATH the one file of that path on the disc,
// and with "entries" the entry points the disc lists inside it.
//
// KIND "cue": NAME is a cue sheet naming "disc.bin" beside it; "nrg": NAME
// is a Nero image. Either way the image's data file is open as descriptor 3.
// KIND "drive": NAME is an optical drive.
//
// The player starts it and ends it when it takes too long. A damaged disc
// can make the disc libraries loop or allocate without end, so it bounds
// its own memory and processor time before it reads anything.
#include "disc/discreading.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// Enough to read any sound Video CD many times over.
constexpr rlim_t memoryBytes = 256u * 1024 * 1024;
constexpr rlim_t processorSeconds = 5;

// The address space the process holds already (its libraries, and under a
// sanitizer that one's reserved shadow): the bound is on what it adds.
rlim_t addressSpaceNow()
{
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (!status)
        return 0;
    char line[256];
    unsigned long long kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmSize: %llu kB", &kb) == 1)
            break;
    std::fclose(status);
    return rlim_t(kb) * 1024;
}

bool limitSelf()
{
    const rlimit noCore{0, 0};
    const rlimit processor{processorSeconds, processorSeconds + 1};
    const rlim_t now = addressSpaceNow();
    const rlimit memory{now + memoryBytes, now + memoryBytes};
    return now > 0 && ::setrlimit(RLIMIT_CORE, &noCore) == 0 && ::setrlimit(RLIMIT_CPU, &processor) == 0
        && ::setrlimit(RLIMIT_AS, &memory) == 0;
}

bool writeAll(const QByteArray& text)
{
    const char* at = text.constData();
    std::size_t left = std::size_t(text.size());
    while (left > 0) {
        const ssize_t n = ::write(1, at, left);
        if (n <= 0)
            return false;
        at += n;
        left -= std::size_t(n);
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (!limitSelf())
        return 3;
    if (argc < 3 || argc > 5 || (argc == 5 && std::strcmp(argv[4], "entries") != 0)) {
        std::fprintf(stderr, "Usage: %s cue|nrg|drive NAME [PATH [entries]]\n",
                     argc > 0 ? argv[0] : "merlodisc-discinfo");
        return 2;
    }
    DiscRequest request;
    if (std::strcmp(argv[1], "cue") == 0)
        request.kind = DiscRequest::CueImage;
    else if (std::strcmp(argv[1], "nrg") == 0)
        request.kind = DiscRequest::NrgImage;
    else if (std::strcmp(argv[1], "drive") != 0)
        return 2;
    request.name = QByteArray(argv[2]);
    if (argc >= 4)
        request.path = QByteArray(argv[3]);
    request.entries = argc == 5;
    if (request.kind != DiscRequest::Drive) {
        if (::fcntl(3, F_GETFD) < 0)
            return 2;
        request.dataFd = 3;
    }
    const bool written = writeAll(WriteDiscAnswer(ReadDisc(request)));
    // Ends at once: what the libraries left allocated goes with the process.
    ::_exit(written ? 0 : 1);
}
