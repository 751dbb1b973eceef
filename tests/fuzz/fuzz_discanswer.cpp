// The disc reader's answer as the player reads it: whatever it is sent, the
// parser gives no answer or one that it writes back as the same text.
#include "disc/discanswer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<DiscAnswer> answer = ParseDiscAnswer(text);
    if (!answer)
        return 0;
    for (const DiscFile& f : answer->files)
        if (std::uint64_t(f.lsn) + f.sectors > maxDiscSectors || (f.stride && f.stride > maxImageStride))
            std::abort();
    if (ParseDiscAnswer(WriteDiscAnswer(*answer)) != answer)
        std::abort();
    return 0;
}
