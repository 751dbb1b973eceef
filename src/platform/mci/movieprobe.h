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
