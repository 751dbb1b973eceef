#pragma once
// Page Down and Page Up over the entry points of the playing track: where
// each key takes the movie. Positions and entry points are milliseconds
// from the track's start, entry points ascending, as TrackEntryPoints
// (platform/trackentrypoints.h) gives them.
#include <QList>

#include <cstdint>

struct EntryJump {
    enum Kind {
        None,      // the track has no entry points: the key does nothing
        Seek,      // to ms
        NextMovie, // past the last entry point: on to the next movie of the list
    };
    Kind kind = None;
    std::uint32_t ms = 0;
    bool operator==(const EntryJump&) const = default;
};

// A jump may land a frame or so before the place it aimed at: a position
// this close before an entry point counts as at it, so that the next Page
// Down goes on to the entry point after it.
constexpr std::uint32_t entryLandingMs = 250;
// Page Up this soon after an entry point goes to the one before it.
constexpr std::uint32_t entryRestartMs = 2000;

// Page Down: the next entry point after the position; past the last, the
// next movie.
EntryJump NextEntryJump(const QList<std::uint32_t>& entries, std::uint32_t positionMs);
// Page Up: the start of the entry point the position lies in (the track's
// start before the first), or, within its first two seconds, the one
// before: the latest that began two seconds or more before the position.
EntryJump PreviousEntryJump(const QList<std::uint32_t>& entries, std::uint32_t positionMs);
