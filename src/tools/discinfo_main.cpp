// merlodisc-discinfo KIND NAME [PATH [entries]]: the disc reader. Reads the
// structure of a disc for the player and answers on standard output in the
// form that disc/discanswer.h describes: the tracks of a Video CD
// or Super Video CD, or with PATH the one file of that path on the disc,
// and with "entries" the entry points the disc lists inside it.
//
// KIND "cue": NAME is a cue sheet; "nrg": NAME is a Nero image. Either way
// the image's data file is open as descriptor 3, and is what is read,
// whatever the sheet names. KIND "drive": NAME is an optical drive.
//
// The player starts it and ends it when it takes too long. A damaged disc
// can make the disc libraries loop or allocate without end, so it bounds
// its own memory and processor time before it reads anything; a crafted
// one can make them write where it likes, so it confines itself
// (disc/confinement.h) before the libraries see a byte of the disc.
#include "disc/confinement.h"
#include "disc/cuesheet.h"
#include "disc/discreading.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Enough to read any sound Video CD many times over.
constexpr rlim_t memoryBytes = 256u * 1024 * 1024;
constexpr rlim_t processorSeconds = 5;
// How often the libraries open each file of a disc by name: the sheet
// several times per opening of the disc, the data and a drive a few.
constexpr int sheetOpens = 24;
constexpr int dataOpens = 8;
constexpr int deviceOpens = 6;
// The names the libraries are given for an image's files: names of no real
// file, so that nothing but the confinement's own descriptors answers them.
constexpr const char* heldSheet = "/merlodisc-disc/disc.cue";
constexpr const char* heldData = "/merlodisc-disc/disc.bin";
constexpr const char* heldNrg = "/merlodisc-disc/disc.nrg";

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

// The sheet, at most one byte more than a sheet may have.
std::optional<QByteArray> readSheet(const char* name)
{
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray text(qsizetype(maxCueSheetSize) + 1, '\0');
    qsizetype got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, std::size_t(text.size() - got));
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got > maxCueSheetSize)
        return std::nullopt;
    text.truncate(got);
    return text;
}

// Descriptors of their own (each with its own place in the file) for the
// file open at fd.
HeldFile reopened(const char* name, int fd, int count)
{
    HeldFile held;
    held.name = name;
    held.statFd = fd;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int i = 0; i < count; ++i)
        held.opens.append(::open(self.constData(), O_RDONLY | O_CLOEXEC));
    return held;
}

// The sheet as the libraries read it: naming the data file beside it.
int sheetCopy(const QByteArray& sheet)
{
    const QByteArray copy = CueSheetNaming(sheet, "disc.bin");
    const int fd = ::memfd_create("merlodisc-sheet", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, copy.constData(), std::size_t(copy.size())) != copy.size()) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

#ifdef MERLO_READER_BREAK_OUT
// Built only into the tests' copy of the reader: once confined, it tries
// what a disc that took it over would, as MERLO_READER_BREAK_OUT names.
void breakOut()
{
    const char* what = std::getenv("MERLO_READER_BREAK_OUT");
    const char* file = std::getenv("MERLO_READER_BREAK_OUT_FILE");
    if (!what)
        return;
    if (std::strcmp(what, "read") == 0 && file) {
        const int fd = ::open(file, O_RDONLY);
        char buffer[64];
        if (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0)
            std::fprintf(stderr, "read a file the reader does not hold\n");
    } else if (std::strcmp(what, "create") == 0 && file) {
        ::open(file, O_WRONLY | O_CREAT | O_EXCL, 0600);
    } else if (std::strcmp(what, "socket") == 0) {
        ::socket(AF_UNIX, SOCK_STREAM, 0);
    } else if (std::strcmp(what, "process") == 0) {
        if (::fork() == 0)
            ::_exit(0);
    } else if (std::strcmp(what, "stderr") == 0) {
        ::write(2, "x", 1);
    } else if (std::strcmp(what, "spin") == 0) {
        // Stays, confined, until the player ends it: for a look from outside.
        for (volatile bool spinning = true; spinning;) {
        }
    }
}
#endif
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
    if (argc >= 4)
        request.path = QByteArray(argv[3]);
    request.entries = argc == 5;

    // Everything the libraries will open is opened now, and checked where
    // it can be.
    Confinement confinement;
    confinement.answerBytes = maxDiscAnswerBytes;
    std::optional<ImageLayout> layout;
    if (request.kind == DiscRequest::Drive) {
        request.name = QByteArray(argv[2]);
        HeldFile device;
        device.name = request.name;
        for (int i = 0; i <= deviceOpens; ++i)
            device.opens.append(::open(argv[2], O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        device.statFd = device.opens.takeLast();
        confinement.files.append(device);
        confinement.drive = true;
    } else {
        if (::fcntl(3, F_GETFD) < 0)
            return 2;
        request.dataFd = 3;
        confinement.readable.append(3);
        if (request.kind == DiscRequest::CueImage) {
            const std::optional<QByteArray> sheet = readSheet(argv[2]);
            layout = sheet ? ImageLayoutOf(request.kind, *sheet, 3) : std::nullopt;
            const int copy = layout ? sheetCopy(*sheet) : -1;
            if (copy >= 0) {
                confinement.files.append(reopened(heldSheet, copy, sheetOpens));
                confinement.files.append(reopened(heldData, 3, dataOpens));
            }
            request.name = heldSheet;
        } else {
            layout = ImageLayoutOf(request.kind, QByteArray(), 3);
            confinement.files.append(reopened(heldNrg, 3, dataOpens));
            request.name = heldNrg;
        }
    }
    // Nothing the libraries could read: said without them.
    const bool deviceOpen = request.kind != DiscRequest::Drive
        || (confinement.files.first().statFd >= 0 && !confinement.files.first().opens.contains(-1));
    if (!deviceOpen || (request.kind != DiscRequest::Drive && !layout)) {
        DiscAnswer failed;
        failed.error = deviceOpen ? DiscError::BadImage : DiscError::ReadFailed;
        ::_exit(writeAll(WriteDiscAnswer(failed)) ? 0 : 1);
    }
    if (!ConfineReader(confinement))
        return 3;
#ifdef MERLO_READER_BREAK_OUT
    breakOut();
#endif
    request.layout = layout.value_or(ImageLayout());
    const bool written = writeAll(WriteDiscAnswer(ReadDisc(request)));
    // Ends at once: what the libraries left allocated goes with the process.
    ::_exit(written ? 0 : 1);
}
