#pragma once
#include "model/moviepaths.h"

#include <QByteArray>
#include <QList>

#include <atomic>

// Lists of every kind as the movie list reads and saves them: our own
// ".mls" and other players' M3U, PLS and XSPF playlists.

// What reading another player's playlist gave, beside its lines.
struct PlaylistReading {
    bool opened = false;      // false: it could not be opened or read at all
    bool broken = false;      // it stopped at what it cannot read; the
                              // entries before that were taken
    qsizetype leftOut = 0;    // entries that name no local movie file
};

// Appends the movie list lines of a playlist (format M3u, Pls or Xspf) to
// lines; folder is the playlist's own, absolute, that relative locations
// are taken from. With cancel set, the reading stops early.
PlaylistReading ReadPlaylistFile(const QByteArray& fileName, ListFormat format, const QByteArray& folder,
                                 QList<QByteArray>& lines, const std::atomic<bool>* cancel = nullptr);

// The kind a list is saved as: the one its name's extension says when it
// is one that is written (".mls", ".xspf", ".m3u8", ".m3u"), else chosen
// (the save dialog's filter), else ".mls".
ListFormat SavedListFormat(const QByteArray& fileName, ListFormat chosen);

// Saves lines as a list of that kind (Mls, Xspf, or M3u for M3U8), the
// file replaced as a whole (ReplaceListFile). With relative, files and
// covers that lie under the list's folder are written relative to it.
// Throws Exception as WriteMovieListFile does.
void WriteListFile(const QByteArray& fileName, const QList<QByteArray>& lines, ListFormat format, bool relative);
