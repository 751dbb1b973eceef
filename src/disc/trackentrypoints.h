#pragma once
// The entry points of a Video CD or Super Video CD track: the places inside
// it where its disc lets playing begin, the disc's chapters.
#include <QByteArray>
#include <QList>

#include <cstdint>

// For a movie path that names a disc track, the times of the track's entry
// points in milliseconds from its start (as the movie device counts
// positions), ascending; the track's own start is none. A disc track is a
// track of an image ("/x/disc.cue/MPEGAV/AVSEQ01.DAT") or of a drive
// ("/dev/sr0/MPEG2/AVSEQ01.MPG"), a file of a disc mounted from an optical
// drive, or an image named by itself, which plays its first track. Empty
// for any other path, for a disc that lists no entry points or a damaged
// list of them, and for a disc that cannot be read.
//
// The disc reader runs for the answer: the call blocks for as long as the
// reader takes, a moment for an image and up to half a minute for a slow
// drive, so make it off the window's thread.
QList<std::uint32_t> TrackEntryPoints(const QByteArray& path);
