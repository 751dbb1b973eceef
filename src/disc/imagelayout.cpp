/*
 * Turns a file's sectors into byte positions in an image's data file, with FitToDataFile trimming
 * by the offset and stride that PlaceInImage sets first.
 */
#include "disc/imagelayout.h"

#include <algorithm>

bool PlaceInImage(const ImageLayout& layout, DiscFile& file)
{
    for (const SectorRun& run : layout) {
        // Testing for a smaller lsn first keeps the unsigned subtraction from wrapping.
        if (file.lsn < run.lsn || file.lsn - run.lsn >= run.count)
            continue;
        if (std::uint64_t(run.dataStart) + file.bytesPerSector() > run.blockSize)
            return false;
        const std::uint32_t into = file.lsn - run.lsn;
        file.offset = run.offset + std::uint64_t(into) * run.blockSize + run.dataStart;
        file.stride = run.blockSize;
        file.sectors = std::min(file.sectors, run.count - into);
        file.size = std::min(file.size, std::uint64_t(file.sectors) * file.bytesPerSector());
        return true;
    }
    return false;
}

bool FitToDataFile(DiscFile& file, std::uint64_t fileSize)
{
    const std::uint32_t bytes = file.bytesPerSector();
    if (file.stride < bytes || file.offset > fileSize)
        return false;
    // Sector i ends at offset + i * stride + bytes.
    const std::uint64_t room = fileSize - file.offset;
    // The last sector needs only its data, not a full block: 2048 bytes at stride 2352 in 4400
    // bytes of room give 2352 / 2352 + 1 = 2.
    const std::uint64_t whole = room < bytes ? 0 : (room - bytes) / file.stride + 1;
    file.sectors = std::uint32_t(std::min<std::uint64_t>(file.sectors, whole));
    file.size = std::min(file.size, std::uint64_t(file.sectors) * bytes);
    return true;
}
