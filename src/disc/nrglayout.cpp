#include "disc/nrglayout.h"
#include "disc/readat.h"

#include <QByteArray>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The libraries take no larger footer, nor more tracks than a CD holds.
constexpr std::uint64_t maxFooter = 4096;
constexpr qsizetype maxTracks = 99;
// The gap in front of every track but the first, which a track-at-once
// image leaves out of the file.
constexpr std::uint32_t pregap = 150;
constexpr std::uint32_t mode2RawBlock = 2336;

std::uint64_t bigEndian(const QByteArray& bytes, qsizetype at, int width)
{
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

bool isChunk(const QByteArray& footer, qsizetype at, const char* id)
{
    return footer.mid(at, 4) == id;
}

// Block size and where the data begin in a block, for a track mode of a
// track-at-once image; false for a mode the libraries cannot read.
bool blockOfMode(std::uint64_t mode, SectorRun& run)
{
    switch (mode) {
    case 0: // Mode 1
    case 2: // Mode 2 Form 1
        run.blockSize = 2048;
        run.dataStart = 0;
        return true;
    case 3: // Mode 2, subheader and all
    case 6:
    case 0x20:
        run.blockSize = mode2RawBlock;
        run.dataStart = 8;
        return true;
    case 7: // audio
        run.blockSize = 2352;
        run.dataStart = 0;
        return true;
    default:
        return false;
    }
}

// A track-at-once table: per track its place and length in bytes, its mode
// and its first sector without the gaps in front of it.
bool trackAtOnce(const QByteArray& body, bool wide, std::uint64_t dataEnd, ImageLayout& layout)
{
    const qsizetype entry = wide ? 32 : 20;
    if (body.isEmpty() || body.size() % entry != 0 || body.size() / entry > maxTracks)
        return false;
    for (qsizetype i = 0; i < body.size() / entry; ++i) {
        const qsizetype at = i * entry;
        const int width = wide ? 8 : 4;
        const std::uint64_t start = bigEndian(body, at, width);
        const std::uint64_t length = bigEndian(body, at + width, width);
        const std::uint64_t mode = bigEndian(body, at + 2 * width, 4);
        const std::uint64_t firstSector = bigEndian(body, at + 2 * width + 4, 4);
        SectorRun run;
        if (!blockOfMode(mode, run) || length % run.blockSize != 0 || start != firstSector * run.blockSize
            || start > dataEnd || length > dataEnd - start)
            return false;
        const std::uint64_t lsn = firstSector + std::uint64_t(i) * pregap;
        const std::uint64_t count = length / run.blockSize;
        if (lsn + count > 0xFFFFFFFFu)
            return false;
        run.lsn = std::uint32_t(lsn);
        run.count = std::uint32_t(count);
        run.offset = start;
        layout.append(run);
    }
    return true;
}

// A disc-at-once cue table: pairs of entries, each the first and the end
// sector of a track; every sector of the disc is in the file, 2336 bytes
// each, the first track's gap too.
bool discAtOnce(const QByteArray& body, bool old, std::uint64_t dataEnd, ImageLayout& layout)
{
    constexpr qsizetype entry = 8;
    if (body.size() % entry != 0)
        return false;
    const qsizetype entries = body.size() / entry;
    auto lsnOf = [&](qsizetype i) { return std::int64_t(std::int32_t(std::uint32_t(bigEndian(body, i * entry + 4, 4)))); };
    auto trackOf = [&](qsizetype i) { return body[i * entry + 1]; };
    auto formatOf = [&](qsizetype i) { return static_cast<unsigned char>(body[i * entry + 2]) >> 4; };
    if (old) {
        if (entries < 2)
            return false;
    } else if (entries < 1 || lsnOf(0) != -std::int64_t(pregap)) {
        return false;
    }
    for (qsizetype i = old ? 1 : 2; i + 1 < entries; i += 2) {
        if (layout.size() >= maxTracks)
            return false;
        std::int64_t first = lsnOf(i);
        std::int64_t count = 0;
        if (old) {
            if (formatOf(i) != 0 || trackOf(i) != trackOf(i + 1))
                return false;
            count = std::int64_t(std::uint32_t(lsnOf(i + 1))) * 2;
        } else {
            if (formatOf(i) > 1 || trackOf(i) == trackOf(i + 1))
                return false;
            count = lsnOf(i + 1) - first;
        }
        if (first < 0 || count < 0 || first + count > 0xFFFFFFFFll)
            return false;
        SectorRun run;
        run.lsn = std::uint32_t(first);
        run.count = std::uint32_t(count);
        run.blockSize = mode2RawBlock;
        run.dataStart = 8;
        run.offset = (std::uint64_t(first) + pregap) * mode2RawBlock;
        if (run.offset > dataEnd || std::uint64_t(count) * mode2RawBlock > dataEnd - run.offset)
            return false;
        layout.append(run);
    }
    return true;
}
} // namespace

std::optional<ImageLayout> ReadNrgLayout(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 12)
        return std::nullopt;
    const auto size = std::uint64_t(st.st_size);
    QByteArray trailer(12, '\0');
    if (!ReadAt(fd, trailer.data(), 12, size - 12))
        return std::nullopt;
    std::uint64_t footerStart = 0;
    if (trailer.mid(4, 4) == "NERO")
        footerStart = bigEndian(trailer, 8, 4);
    else if (trailer.left(4) == "NER5")
        footerStart = bigEndian(trailer, 4, 8);
    else
        return std::nullopt;
    if (footerStart >= size || size - footerStart > maxFooter)
        return std::nullopt;
    QByteArray footer(qsizetype(size - footerStart), '\0');
    if (!ReadAt(fd, footer.data(), std::uint64_t(footer.size()), footerStart))
        return std::nullopt;

    ImageLayout layout;
    bool mapped = false;
    for (qsizetype at = 0;;) {
        if (footer.size() - at < 8)
            return std::nullopt; // no end mark
        const std::uint64_t length = bigEndian(footer, at + 4, 4);
        if (length > std::uint64_t(footer.size() - at - 8))
            return std::nullopt;
        const QByteArray body = footer.mid(at + 8, qsizetype(length));
        const bool tao = isChunk(footer, at, "ETNF") || isChunk(footer, at, "ETN2");
        const bool dao = isChunk(footer, at, "CUEX") || isChunk(footer, at, "CUES");
        if (tao || dao) {
            // One table of tracks; the libraries give up on a second.
            if (mapped)
                return std::nullopt;
            mapped = true;
            const bool ok = tao ? trackAtOnce(body, isChunk(footer, at, "ETN2"), footerStart, layout)
                                : discAtOnce(body, isChunk(footer, at, "CUES"), footerStart, layout);
            if (!ok)
                return std::nullopt;
        } else if (isChunk(footer, at, "SINF") || isChunk(footer, at, "MTYP")) {
            if (length != 4)
                return std::nullopt;
        } else if (isChunk(footer, at, "NERO") || isChunk(footer, at, "NER5")) {
            return std::nullopt;
        } else if (isChunk(footer, at, "END!")) {
            break;
        }
        at += 8 + qsizetype(length);
    }
    if (layout.isEmpty())
        return std::nullopt;
    return layout;
}
