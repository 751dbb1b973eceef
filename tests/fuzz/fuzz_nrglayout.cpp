// Nero images' footers as the reader checks them before the libraries see
// them: every run of sectors it believes lies within the file.
#include "disc/nrglayout.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = ::memfd_create("nrg", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, data, size) != ssize_t(size))
        std::abort();
    const std::optional<ImageLayout> layout = ReadNrgLayout(fd);
    ::close(fd);
    for (const SectorRun& run : layout.value_or(ImageLayout()))
        if (run.blockSize == 0 || run.offset + std::uint64_t(run.count) * run.blockSize > size)
            std::abort();
    return 0;
}
