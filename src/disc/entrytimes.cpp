#include "disc/entrytimes.h"
#include "disc/mpegtiming.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {
// Enough of a track's start for the first time stamps of picture and
// sound behind the empty sectors a Video CD track begins with.
constexpr std::uint32_t startSectors = 96;
// An entry point is a group of pictures; its first time stamp can come
// after a large picture.
constexpr std::uint32_t stepSectors = 16;
constexpr std::uint32_t mostSectors = 64;
// What a Video CD plays in a second, for tracks that tell no times.
constexpr double sectorsPerSecond = 75;

// The sectors from first on, a step at a time, up to count or to the
// first that cannot be read.
QByteArray readRun(const TrackSectorReader& read, std::uint32_t first, std::uint32_t count)
{
    QByteArray bytes;
    for (std::uint32_t done = 0; done < count && std::uint64_t(first) + done <= std::numeric_limits<std::uint32_t>::max();
         done += stepSectors) {
        const QByteArray more = read(first + done, std::min(stepSectors, count - done));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    return bytes;
}

std::optional<std::uint32_t> timeAt(std::uint32_t sector, const StreamStart& start, const TrackSectorReader& read,
                                    const QDeadlineTimer& deadline)
{
    QByteArray bytes;
    for (std::uint32_t done = 0; done < mostSectors && !deadline.hasExpired(); done += stepSectors) {
        if (std::uint64_t(sector) + done > std::numeric_limits<std::uint32_t>::max())
            break;
        const QByteArray more = read(sector + done, stepSectors);
        if (more.isEmpty())
            break;
        bytes += more;
        if (const std::optional<std::uint64_t> group = GroupStartTime(bytes, start.frameTicks))
            return ClockMs(start.time, *group);
    }
    return std::nullopt;
}
} // namespace

QList<std::uint32_t> EntryTimes(QList<std::uint32_t> sectors, const TrackSectorReader& read,
                                const QDeadlineTimer& deadline)
{
    std::sort(sectors.begin(), sectors.end());
    sectors.erase(std::unique(sectors.begin(), sectors.end()), sectors.end());
    sectors.removeAll(0);
    if (sectors.isEmpty())
        return {};
    const QByteArray head = readRun(read, 0, startSectors);
    const std::optional<StreamStart> start = ReadStreamStart(head);
    // The first group is the track's start, wherever the disc puts it.
    std::uint32_t startMs = 0;
    if (start)
        if (const std::optional<std::uint64_t> group = GroupStartTime(head, start->frameTicks))
            startMs = ClockMs(start->time, *group);

    QList<std::uint32_t> times;
    double msPerSector = 1000 / sectorsPerSecond;
    std::uint32_t anchorSector = 0;
    std::uint32_t anchorMs = 0;
    for (std::uint32_t sector : sectors) {
        std::optional<std::uint32_t> ms;
        if (start)
            ms = timeAt(sector, *start, read, deadline);
        if (ms) {
            anchorSector = sector;
            anchorMs = *ms;
            msPerSector = double(*ms) / sector;
        } else {
            const double guess = anchorMs + (sector - anchorSector) * msPerSector;
            ms = std::uint32_t(std::min<double>(std::round(guess), std::numeric_limits<std::uint32_t>::max()));
        }
        if (*ms > startMs && (times.isEmpty() || *ms > times.last()))
            times.append(*ms);
    }
    return times;
}
