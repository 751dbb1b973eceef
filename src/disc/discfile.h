#pragma once
// What the player knows of a file on a Video CD, and why a disc could not
// be read: the same on both sides of the disc reader's process boundary.
#include <QByteArray>
#include <QList>

#include <cstdint>

enum class DiscError {
    None,
    NotFound,      // no such source, or no such file on the disc
    BadDataFile,   // an image names a data file that is missing or not a regular file
    BadImage,      // not a disc image that can be read, or a damaged one
    NoDisc,        // the drive is empty or its tray is open
    NotReady,      // the drive did not become ready in time
    NotVideoCD,    // readable, but no Video CD
    ReadFailed,
};

// Bytes of data in a sector of a file: Mode 2 Form 2 sectors hold 2324,
// every other data sector 2048.
constexpr std::uint32_t form2Bytes = 2324;
constexpr std::uint32_t form1Bytes = 2048;

// What a disc can be: at most 99 tracks, of at most 100 minutes of 75
// sectors a second; in an image, from one sector to the next at most the
// 2352 bytes of a raw sector (and at least the data of one).
constexpr qsizetype maxDiscTracks = 99;
constexpr std::uint32_t maxDiscSectors = 100 * 60 * 75;
constexpr std::uint32_t maxImageStride = 2352;

struct DiscFile {
    QByteArray path;          // on the disc, from its root: "/MPEGAV/AVSEQ01.DAT"
    std::uint32_t lsn = 0;    // first sector
    std::uint32_t sectors = 0;
    bool form2 = false;       // 2324 bytes a sector, else 2048
    std::uint64_t size = 0;   // bytes of data
    // Where an image keeps the file: the byte of the data file where the
    // first sector's data begins, and the bytes from one sector to the next.
    // A stride of 0: the file is on a drive, read by its sectors.
    std::uint64_t offset = 0;
    std::uint32_t stride = 0;
    // A movie track's entry points, when they were asked for: milliseconds
    // from the start of its stream, ascending. The track's own start is none.
    QList<std::uint32_t> entries;

    std::uint32_t bytesPerSector() const { return form2 ? form2Bytes : form1Bytes; }
    bool operator==(const DiscFile&) const = default;
};
