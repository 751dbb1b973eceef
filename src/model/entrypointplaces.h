#pragma once
// The entry points of the playing track as the player's controls show them:
// only those inside the part of the track that plays, marked along the
// track bar, listed in the menu and stepped through by Page Down and Page Up.
#include "model/entrypointjumps.h"

#include <QList>
#include <QString>

#include <cstdint>

// The part of the track that plays, in ms from the track's start.
struct EntrySpan {
    std::uint32_t startMs = 0;
    std::uint32_t stopMs = 0;
};

// The entry points after the span's start and before its stop: an entry
// point at the start is where playing begins anyway.
QList<std::uint32_t> EntryPointsWithin(const QList<std::uint32_t>& entries, EntrySpan span);

// Page Down and Page Up over the entry points within the span: past the
// last the next movie, before the first the span's start; none within,
// nothing.
EntryJump NextEntryJumpWithin(const QList<std::uint32_t>& entries, EntrySpan span, std::uint32_t positionMs);
EntryJump PreviousEntryJumpWithin(const QList<std::uint32_t>& entries, EntrySpan span, std::uint32_t positionMs);

// Where the mark of an entry point stands along a track bar that counts the
// seconds from startSec (its value 0) to startSec + lastValue: 0 at the
// bar's left end, 1 at its right end. A bar of no length marks nothing
// (negative).
double EntryMarkPlace(std::uint32_t entryMs, std::int32_t startSec, int lastValue);

// The menu item of the number'th entry point (from 1): the item text's
// format (its "%d" takes the number; a format that cannot take it counts
// as "Entry %d"), two spaces and "h:mm:ss" of the time from the span's
// start, to the nearest second.
QString EntryPointLabel(const QString& format, int number, std::uint32_t entryMs, std::uint32_t startMs);
