/*
 * Builds a disc's playback control from its control files and the items it holds. ReadDiscControl
 * first collects the segment items, then passes DecodePsd the item lambda, which turns play
 * numbers into items. That callback also notes which segments and entries were used, and only
 * those are added to the result afterwards. A control that fails IsSoundControl or grows too long
 * is dropped whole.
 */
#include "disc/controlreading.h"

#include "disc/controlanswer.h"
#include "disc/infofile.h"
#include "disc/lotfile.h"
#include "disc/psdfile.h"

#include <QMap>
#include <QSet>

namespace {
constexpr std::uint16_t firstTrackNumber = 2;
constexpr std::uint16_t lastTrackNumber = 99;
constexpr std::uint16_t firstEntryNumber = 100;
constexpr std::uint16_t lastEntryNumber = 599;
constexpr std::uint16_t firstSegmentNumber = 1000;
constexpr std::uint16_t lastSegmentNumber = 2979;

// "ITEM0001.DAT" (or ".MPG"), in any letter case: the unit's number, from 1.
int segmentNumberOf(const QByteArray& path)
{
    // The length test pins the four digits to places 4 to 7, so item0012.mpg gives 12. 0 stands
    // for no unit number, and ITEM0000.DAT gives it too.
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1).toUpper();
    if (name.size() != 12 || !name.startsWith("ITEM") || (!name.endsWith(".DAT") && !name.endsWith(".MPG")))
        return 0;
    int n = 0;
    for (int i = 4; i < 8; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}
} // namespace

std::optional<DiscControl> ReadDiscControl(const ControlSource& source, const QList<DiscFile>& tracks)
{
    // A Video CD's files, else a Super Video CD's.
    QByteArray folder = "/VCD/";
    QByteArray extension = ".VCD";
    std::optional<QByteArray> infoBytes = source.file(folder + "INFO" + extension, 2048);
    if (!infoBytes) {
        folder = "/SVCD/";
        extension = ".SVD";
        infoBytes = source.file(folder + "INFO" + extension, 2048);
    }
    const std::optional<InfoFile> info = infoBytes ? ParseInfoFile(*infoBytes) : std::nullopt;
    if (!info || info->psdBytes == 0 || info->lotLists == 0)
        return std::nullopt;
    const std::optional<QByteArray> lotBytes = source.file(folder + "LOT" + extension, lotFileBytes);
    const std::optional<QList<std::uint16_t>> lot = lotBytes ? ParseLotFile(*lotBytes, info->lotLists) : std::nullopt;
    const std::optional<QByteArray> psd = source.file(folder + "PSD" + extension, qsizetype(info->psdBytes));
    if (!lot || !psd)
        return std::nullopt;

    // The segment items: the files of the SEGMENT folder that begin an item
    // INFO describes.
    QMap<int, DiscSegment> segments;
    for (const DiscFile& f : source.folder("/SEGMENT/")) {
        const int n = segmentNumberOf(f.path);
        if (n < 1 || n > info->segmentUnits.size() || f.sectors == 0 || !f.form2)
            continue;
        const SegmentUnit& unit = info->segmentUnits[n - 1];
        if (unit.continues)
            continue;
        segments.insert(n, DiscSegment{std::uint16_t(n), f.path, unit.picture == SegmentUnit::Still});
    }
    std::optional<QList<DiscEntry>> entries;
    // Kept apart from entries because nullopt is also a possible answer: the source is asked once
    // at most, even when it has no entry points, and not at all when no play number calls for one.
    bool entriesRead = false;
    QSet<int> usedSegments;
    QMap<int, std::pair<qsizetype, std::uint32_t>> usedEntries; // number -> track, sector

    const auto trackIndexOf = [&](unsigned number) -> qsizetype {
        for (qsizetype i = 0; i < source.trackNumbers.size() && i < tracks.size(); ++i)
            if (source.trackNumbers[i] == number)
                return i;
        return -1;
    };
    // Numbers items as the answer does, from 1. With trackNumbers 2, 3, 5 the play number 5 is
    // found at index 2 and becomes track 3, provided tracks has that many. A number outside the
    // three ranges, such as 600, is Invalid, but 0 gives a default item.
    const auto item = [&](std::uint16_t play) -> DiscItemRef {
        const DiscItemRef invalid{DiscItemRef::Invalid, 0};
        if (play == 0)
            return DiscItemRef{};
        if (play >= firstTrackNumber && play <= lastTrackNumber) {
            const qsizetype track = trackIndexOf(play);
            return track < 0 ? invalid : DiscItemRef{DiscItemRef::Track, std::uint16_t(track + 1)};
        }
        if (play >= firstEntryNumber && play <= lastEntryNumber) {
            if (!entriesRead) {
                entriesRead = true;
                entries = source.entries();
            }
            const qsizetype index = play - firstEntryNumber;
            if (!entries || index >= entries->size())
                return invalid;
            const DiscEntry& e = (*entries)[index];
            const qsizetype track = trackIndexOf(e.track);
            // An entry before its track is ruled out first, as the subtraction would otherwise go
            // below zero. For a track at 1000 with 500 sectors, 1499 lies inside and 1500 does
            // not.
            if (track < 0 || e.lsn < tracks[track].lsn || e.lsn - tracks[track].lsn >= tracks[track].sectors)
                return invalid;
            usedEntries.insert(int(index + 1), {track, e.lsn - tracks[track].lsn});
            return DiscItemRef{DiscItemRef::Entry, std::uint16_t(index + 1)};
        }
        if (play >= firstSegmentNumber && play <= lastSegmentNumber) {
            const int n = play - firstSegmentNumber + 1;
            if (!segments.contains(n))
                return invalid;
            usedSegments.insert(n);
            return DiscItemRef{DiscItemRef::Segment, std::uint16_t(n)};
        }
        return invalid;
    };
    // This call has to come before the two loops below, as it is what fills usedSegments and
    // usedEntries through item.
    std::optional<DiscControl> control
        = DecodePsd(*psd, *lot, info->startsOnList2 ? 2 : 1, info->offsetUnit, item);
    if (!control)
        return std::nullopt;
    for (auto it = segments.cbegin(); it != segments.cend(); ++it)
        if (usedSegments.contains(it.key()))
            control->segments.append(it.value());
    // Entries are timed only now, once each however many lists start at them. entryTime counts
    // tracks from 0, the answer from 1.
    for (auto it = usedEntries.cbegin(); it != usedEntries.cend(); ++it)
        control->entries.append(DiscEntryPlace{std::uint16_t(it.key()), std::uint16_t(it.value().first + 1),
                                               source.entryTime(it.value().first, it.value().second)});
    if (!IsSoundControl(*control, tracks.size()) || WriteControlLines(*control).size() > maxControlAnswerBytes)
        return std::nullopt;
    return control;
}
