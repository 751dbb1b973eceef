#pragma once
// The times of a movie track's entry points, from the sectors a disc names
// them by: each is the time its group of pictures is shown, counted from
// the start of the track's stream, as the movie engine counts positions.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>

#include <cstdint>
#include <functional>

// Reads the data of count sectors of the track from its sector first (0
// is the track's first), one after the other; fewer or none where the
// track ends or cannot be read.
using TrackSectorReader = std::function<QByteArray(std::uint32_t first, std::uint32_t count)>;

// The times in milliseconds of the entry points at the given sectors of a
// track, ascending, each once. An entry point at the track's own start (its
// first sector, or no later than its first picture) is not one. One whose
// time the stream does not tell, or that the deadline leaves unread, is
// placed by the rate of the entries before it, or at 75 sectors a second.
QList<std::uint32_t> EntryTimes(QList<std::uint32_t> sectors, const TrackSectorReader& read,
                                const QDeadlineTimer& deadline);
