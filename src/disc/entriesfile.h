#pragma once
// The entry points a Video CD lists in VCD/ENTRIES.VCD and a Super Video
// CD in SVCD/ENTRIES.SVD: places inside its movie tracks where playing may
// start, the disc's chapters. One sector:
//
//   bytes 0-7    "ENTRYVCD" (or "ENTRYSVD" on some Super Video CDs)
//   byte 8, 9    version and profile, of no use to a player
//   bytes 10-11  how many entries follow, big-endian, at most 500
//   then 4 bytes each: the CD track (1 is the data track, so movies are
//   2 to 99) and the entry's disc address as minutes, seconds and frames,
//   all four in binary-coded decimal.
#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

constexpr qsizetype maxDiscEntries = 500;
constexpr qsizetype entriesFileBytes = 2048;

struct DiscEntry {
    unsigned track = 0;     // CD track, 2 to 99
    std::uint32_t lsn = 0;  // the sector where the entry begins
    bool operator==(const DiscEntry&) const = default;
};

// The entries of the file's bytes, in the file's order; nullopt for a file
// that is not an entries file or is damaged anywhere in its header or in
// any of its entries: one bad entry puts the others in doubt too.
std::optional<QList<DiscEntry>> ParseEntriesFile(const QByteArray& bytes);
