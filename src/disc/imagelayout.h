#pragma once
// Where the sectors of a disc image lie in its data file: runs of sectors,
// each from its first sector on, at a byte offset, a block apart, with the
// data of each sector some bytes into its block.
#include "disc/discfile.h"

#include <QList>

#include <cstdint>

struct SectorRun {
    std::uint32_t lsn = 0;
    std::uint32_t count = 0;
    std::uint64_t offset = 0;
    std::uint32_t blockSize = 0;
    std::uint32_t dataStart = 0;
    bool operator==(const SectorRun&) const = default;
};
using ImageLayout = QList<SectorRun>;

// Gives file its place in the data file (offset and stride) from the run
// that holds its first sector, its sectors cut to the ones that run holds.
// False when no run holds its first sector, or a block is too small for the
// data of its sectors.
bool PlaceInImage(const ImageLayout& layout, DiscFile& file);

// A file's sectors cut to the whole ones that a data file of fileSize bytes
// holds, its size with them. False when the file's place is no place in it.
bool FitToDataFile(DiscFile& file, std::uint64_t fileSize);
