#pragma once
// The time of a place in an MPEG program stream, the movie tracks of Video
// CDs and Super Video CDs, read from the stream's own time stamps. A disc
// names its entry points by sector, but a player seeks by time, and the two
// are not in proportion: a track begins with empty sectors, and a Super
// Video CD's stream runs at a rate of its own.
//
// Times are ticks of the stream's 90 kHz clock, which wraps at 2^33. The
// bytes given are read as they come, from any place in a stream; whatever
// they hold, they are only read within their size.
#include <QByteArray>

#include <cstdint>
#include <optional>

constexpr std::uint64_t mpegClockWrap = std::uint64_t(1) << 33;

struct StreamStart {
    std::uint64_t time = 0;     // the earlier of the first audio and video presentation times
    double frameTicks = 0;      // a picture's time, from the first sequence header; 0 when there is none
};

// What the first bytes of a track tell of its start; nullopt when they
// hold no time stamp.
std::optional<StreamStart> ReadStreamStart(const QByteArray& bytes);

// When the first group of pictures that begins in bytes is shown: the
// presentation time of its first picture in display order. frameTicks is
// used when the bytes hold no sequence header before the group; nullopt
// when they hold no group, or none of its pictures carries a time here.
std::optional<std::uint64_t> GroupStartTime(const QByteArray& bytes, double frameTicks);

// Milliseconds from start to time in the wrapping clock, 0 when time lies
// before start.
std::uint32_t ClockMs(std::uint64_t start, std::uint64_t time);
