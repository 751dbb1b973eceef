#pragma once
#include "model/playlistentry.h"

#include <QByteArray>
#include <QList>

// M3U and M3U8 playlists: one location a line (a path, relative to the
// playlist's folder, or an address), "#" lines between them. "#EXTINF:"
// gives the next entry its title (the text after the first comma that is
// not inside quotes) and VLC's "#EXTVLCOPT:start-time=" and "stop-time="
// its selection; other "#" lines are passed over.
class M3uReader {
public:
    explicit M3uReader(PlaylistLines& out) : m_out(out) {}
    void line(const QByteArray& line);

private:
    PlaylistLines& m_out;
    PlaylistEntry m_next;
};

// The lines of the file (see ReadTextFileLines) through an M3uReader;
// false when it cannot be opened or read.
bool ReadM3uFile(const QByteArray& fileName, PlaylistLines& out);

// An M3U8 playlist of movie list lines: "#EXTM3U", then for each entry
// "#EXTINF:-1,TITLE" when it has a title, VLC's options for a selection
// that is not the whole movie, and its location. A path goes as it is
// where both VLC and mpv read it so (UTF-8 without "%", "#", "?", control
// characters or blanks at its ends), else as a file: address. With a
// folder (absolute, ending in "/"), the files under it are written
// relative to it. A line without a file is left out.
QByteArray M3u8Text(const QList<QByteArray>& lines, const QByteArray& relativeFolder = {});
