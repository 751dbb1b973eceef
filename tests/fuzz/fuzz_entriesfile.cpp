// Entries files of Video CDs: what is believed names movie tracks and at
// most as many entries as a disc lists.
#include "disc/entriesfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<QList<DiscEntry>> entries
        = ParseEntriesFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!entries)
        return 0;
    if (entries->size() > maxDiscEntries)
        std::abort();
    for (const DiscEntry& e : *entries)
        if (e.track < 2 || e.track > 99)
            std::abort();
    return 0;
}
