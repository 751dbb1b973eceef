#pragma once
// The disc's description in VCD/INFO.VCD (SVCD/INFO.SVD on a Super Video
// CD), one sector, numbers big-endian:
//
//   bytes 0-7      "VIDEO_CD", "SUPERVCD" or "HQ-VCD  "
//   byte 8         version
//   bytes 9-42     profile, album, volumes, the tracks' PAL flags
//   byte 43        flags; bit 5: the disc opens on list 2
//   bytes 44-47    size of the playback control's PSD file
//   bytes 48-50    the segment items' first sector, BCD minutes, seconds, frames
//   byte 51        the unit of the PSD's offsets, 8
//   bytes 52-53    the highest list number the LOT file holds
//   bytes 54-55    segment units (150 sectors each) in use
//   bytes 56-2035  one byte for each segment unit: its picture in bits 2-4
//                  (0 none, 1, 2, 5, 6 still, 3, 7 motion), in bit 5 whether
//                  it continues the item of the unit before
#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

struct SegmentUnit {
    enum Picture : std::uint8_t { NoPicture, Still, Motion };
    Picture picture = NoPicture;
    bool continues = false;
    bool operator==(const SegmentUnit&) const = default;
};

struct InfoFile {
    bool superVideoCd = false;
    bool startsOnList2 = false;
    std::uint32_t psdBytes = 0;      // 0: the disc has no playback control
    std::uint8_t offsetUnit = 0;
    std::uint16_t lotLists = 0;
    QList<SegmentUnit> segmentUnits;
    bool operator==(const InfoFile&) const = default;
};

// The largest PSD file a disc may have: one list of each number of the LOT
// file at the most bytes one takes; more is damage.
constexpr std::uint32_t maxPsdBytes = 512 * 1024;
// What the LOT file holds.
constexpr std::uint16_t maxLotLists = 32767;

// nullopt for a sector that is no such file, or that claims more than a
// disc can hold (a PSD larger than maxPsdBytes, more lists than a LOT file
// holds, more segment units than the file has bytes for).
std::optional<InfoFile> ParseInfoFile(const QByteArray& bytes);
