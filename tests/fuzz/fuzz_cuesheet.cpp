// Cue sheets as the player and the reader read them: a sheet is a data file
// and sectors or nothing, and the reader's copy naming "disc.bin" reads as
// the same sheet of that file.
#include "disc/cuesheet.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<CueSheet> sheet = ParseCueSheet("/discs/my disc.cue", text);
    if (!sheet)
        return 0;
    if (sheet->sectors.blockSize == 0 || sheet->sectors.dataStart >= sheet->sectors.blockSize)
        std::abort();
    const std::optional<CueSheet> copy = ParseCueSheet("/reader/disc.cue", CueSheetNaming(text, "disc.bin"));
    if (!copy || copy->dataFile != "/reader/disc.bin" || copy->sectors != sheet->sectors)
        std::abort();
    return 0;
}
