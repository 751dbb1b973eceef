/*
 * Turns the raw bytes of an entries file into track and sector pairs. The header is checked first,
 * then the entry count against the bytes present, so the loop can index without further checks;
 * the first bad entry discards the whole result.
 */
#include "disc/entriesfile.h"

namespace {
constexpr qsizetype headerBytes = 12;

// A byte of binary-coded decimal within max; -1 for any other byte.
int fromBcd(char byte, int max)
{
    // Unsigned, so that bytes from 0x80 up don't turn negative before the shift. 0x59 gives 5 and
    // 9, hence 59; 0x5A is refused.
    const auto b = static_cast<unsigned char>(byte);
    const int high = b >> 4;
    const int low = b & 15;
    if (high > 9 || low > 9)
        return -1;
    const int value = high * 10 + low;
    return value <= max ? value : -1;
}
} // namespace

std::optional<QList<DiscEntry>> ParseEntriesFile(const QByteArray& bytes)
{
    if (bytes.size() < headerBytes || bytes.size() > entriesFileBytes)
        return std::nullopt;
    const QByteArray id = bytes.left(8);
    if (id != "ENTRYVCD" && id != "ENTRYSVD")
        return std::nullopt;
    // Bytes 0x01 0xF4 give 256 + 244 = 500, the largest count accepted.
    const qsizetype count = qsizetype(static_cast<unsigned char>(bytes[10])) << 8 | static_cast<unsigned char>(bytes[11]);
    if (count > maxDiscEntries || headerBytes + 4 * count > bytes.size())
        return std::nullopt;
    QList<DiscEntry> entries;
    entries.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const char* e = bytes.constData() + headerBytes + 4 * i;
        const int track = fromBcd(e[0], 99);
        const int minutes = fromBcd(e[1], 99);
        const int seconds = fromBcd(e[2], 59);
        const int frames = fromBcd(e[3], 74);
        if (track < 2 || minutes < 0 || seconds < 0 || frames < 0)
            return std::nullopt;
        // Disc addresses count the two seconds before the first sector.
        const int address = (minutes * 60 + seconds) * 75 + frames - 150;
        // 00:02:00 is sector 0; 00:01:74 would be -1, which the unsigned field can't hold.
        if (address < 0)
            return std::nullopt;
        entries.append(DiscEntry{unsigned(track), std::uint32_t(address)});
    }
    return entries;
}
