/*
 * Filters the entry points to the playing span before applying the jump rules, and turns single
 * entry points into track bar positions and menu labels.
 */
#include "model/entrypointplaces.h"

#include "model/movietime.h"
#include "model/timetext.h"
#include "strings/formattext.h"

#include <algorithm>

QList<std::uint32_t> EntryPointsWithin(const QList<std::uint32_t>& entries, EntrySpan span)
{
    QList<std::uint32_t> within;
    for (std::uint32_t entry : entries)
        if (entry > span.startMs && entry < span.stopMs)
            within.append(entry);
    return within;
}

namespace {
// The jump rule counts from the track's start; the span's start takes its place.
EntryJump fromSpanStart(EntryJump jump, EntrySpan span)
{
    // A target of 0, given before the first entry point, becomes the span's start; other kinds
    // carry no place.
    if (jump.kind == EntryJump::Seek)
        jump.ms = std::max(jump.ms, span.startMs);
    return jump;
}
} // namespace

EntryJump NextEntryJumpWithin(const QList<std::uint32_t>& entries, EntrySpan span, std::uint32_t positionMs)
{
    return fromSpanStart(NextEntryJump(EntryPointsWithin(entries, span), positionMs), span);
}

EntryJump PreviousEntryJumpWithin(const QList<std::uint32_t>& entries, EntrySpan span, std::uint32_t positionMs)
{
    return fromSpanStart(PreviousEntryJump(EntryPointsWithin(entries, span), positionMs), span);
}

double EntryMarkPlace(std::uint32_t entryMs, std::int32_t startSec, int lastValue)
{
    if (lastValue <= 0)
        return -1;
    // With startSec 60 and lastValue 120, an entry at 90000 ms gives 30 / 120 = 0.25.
    const double value = double(entryMs) / 1000.0 - double(startSec);
    return std::clamp(value / double(lastValue), 0.0, 1.0);
}

QString EntryPointLabel(const QString& format, int number, std::uint32_t entryMs, std::uint32_t startMs)
{
    std::optional<QString> item = FormatText(format, {qint64(number)});
    if (!item)
        item = FormatText(QStringLiteral("Entry %d"), {qint64(number)});
    // An entry before the start counts as 0, as the unsigned difference would wrap.
    const std::uint32_t fromStart = entryMs > startMs ? entryMs - startMs : 0;
    // Rounds half up without adding 500 first, which could overflow: 1499 gives 1, 1500 gives 2.
    const std::uint32_t seconds = fromStart / 1000 + (fromStart % 1000 >= 500 ? 1 : 0);
    return *item + QStringLiteral("  ") + FormatMovieTime(SecondsToTime(seconds));
}
