#pragma once
#include <QByteArray>

// Whether the head of a regular file looks like a container the engine can
// play, judged from at most a few megabytes. The engine would search far
// longer through a file that is no movie (gigabytes of zeros take it seconds
// per attempt); this answers in milliseconds.
struct MovieProbe {
    enum Verdict { Movie, NoMovie, Unreadable } verdict = Unreadable;
    QByteArray format; // of a movie, as the engine's demuxers name it ("mpeg", "mpegts", ...)
};
MovieProbe probeMovieFile(const QByteArray& path);

// Whether a movie file (an absolute path, of the probed format) tells its
// length: its container does, or the time stamps at its end do. A picture
// stream without a container, or a file whose end holds no time stamps
// (zeros after the movie), has none; the engine's length for it is a guess
// from the bit rate or from what it has read so far. Reads what the engine
// reads to open the file, for at most budgetMs; a file that takes longer
// counts as telling none.
bool movieTellsItsLength(const QByteArray& path, const QByteArray& format, int budgetMs);
