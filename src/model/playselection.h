#pragma once
#include <cstdint>

// The part of a movie that a link plays, in the units the player works with.
struct PlaySelection {
    std::int32_t startMs = 0;
    std::int32_t stopMs = 0;
    std::int32_t startSec = 0;   // whole seconds, halves to even
    std::int32_t stopSec = 0;
    // The stop is the movie's end, which the device could not tell: the
    // selection ends where the device stops by itself. Until then the stop
    // stands at the start and follows the place played.
    bool toEnd = false;
};

// start and stop are the link's time values; a stop that is not later than
// the start means the end of the movie (lengthMs, 0 when unknown). The
// selection never reaches beyond the end of the movie.
PlaySelection PlaySelectionOf(double start, double stop, std::uint32_t lengthMs);

// Page Up/Down step of the track bar for a selection of `maximum` seconds.
int TrackBarPageSize(int maximum);
