#pragma once
#include "model/playlistentry.h"

#include <QByteArray>
#include <QList>

// XSPF playlists (version 1, as VLC writes them): each <track> of the
// <trackList> is an entry, its first <location> (an address, relative to
// the playlist's folder or absolute) the file, <title> the title, <image>
// the cover, and the <vlc:option> elements start-time and stop-time of
// VLC's <extension> the selection. Other elements are passed over.

enum class XspfRead {
    Whole,        // read to its end
    Unreadable,   // the file cannot be opened or read
    Broken,       // not well-formed, no XSPF playlist, or it declares a
                  // document type; the tracks before that were taken
};
XspfRead ReadXspfFile(const QByteArray& fileName, PlaylistLines& out);

// An XSPF playlist of movie list lines, with VLC's namespace: location as
// a file: address, title, image and, for a selection that is not the whole
// movie, VLC's start-time and stop-time options. With a folder (absolute,
// ending in "/"), files and covers under it are written relative to it.
// A line without a file is left out.
QByteArray XspfText(const QList<QByteArray>& lines, const QByteArray& relativeFolder = {});
