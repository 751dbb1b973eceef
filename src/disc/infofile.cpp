/*
 * Checks one sector against its expected size, signature and limits, then copies the fields it
 * needs into an InfoFile, so that a caller gets either a complete description or nullopt.
 */
#include "disc/infofile.h"

namespace {
constexpr qsizetype infoBytes = 2048;
constexpr qsizetype unitsAt = 56;
constexpr qsizetype maxUnits = 1980;

std::uint32_t bigEndian(const QByteArray& b, qsizetype at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

SegmentUnit unitOf(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    SegmentUnit unit;
    // For 0x2C the shift and mask give 3, Motion, and bit 5 is set, so the unit continues the one
    // before.
    switch ((b >> 2) & 7) {
    case 1:
    case 2:
    case 5:
    case 6:
        unit.picture = SegmentUnit::Still;
        break;
    case 3:
    case 7:
        unit.picture = SegmentUnit::Motion;
        break;
    default:
        unit.picture = SegmentUnit::NoPicture;
        break;
    }
    unit.continues = (b & 0x20) != 0;
    return unit;
}
} // namespace

std::optional<InfoFile> ParseInfoFile(const QByteArray& bytes)
{
    // An exact size makes the fixed positions read below valid without further checks.
    if (bytes.size() != infoBytes)
        return std::nullopt;
    const QByteArray id = bytes.left(8);
    InfoFile info;
    if (id == "SUPERVCD" || id == "HQ-VCD  ")
        info.superVideoCd = true;
    else if (id != "VIDEO_CD")
        return std::nullopt;
    info.startsOnList2 = (static_cast<unsigned char>(bytes[43]) & 0x20) != 0;
    info.psdBytes = bigEndian(bytes, 44, 4);
    info.offsetUnit = static_cast<std::uint8_t>(bytes[51]);
    const std::uint32_t lists = bigEndian(bytes, 52, 2);
    const std::uint32_t units = bigEndian(bytes, 54, 2);
    // The limit on units also bounds the loop below, whose last read is at most byte 56 + 1979 =
    // 2035.
    if (info.psdBytes > maxPsdBytes || lists > maxLotLists || units > maxUnits)
        return std::nullopt;
    info.lotLists = std::uint16_t(lists);
    info.segmentUnits.reserve(qsizetype(units));
    for (qsizetype i = 0; i < qsizetype(units); ++i)
        info.segmentUnits.append(unitOf(bytes[unitsAt + i]));
    return info;
}
