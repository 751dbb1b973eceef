#pragma once
#include <QByteArray>
#include <QList>

#include <atomic>
#include <optional>

// An entry of another player's playlist (M3U, PLS, XSPF) as its reader
// finds it, and the movie link it becomes.
struct PlaylistEntry {
    QByteArray location;   // as written
    QList<QByteArray> otherLocations;   // of the same (XSPF): the first local one is taken
    bool isUri = false;    // always an address (XSPF); else a path or an address
    QByteArray title;      // empty: none
    QByteArray image;      // an address (XSPF); empty: none
    // VLC's start-time and stop-time options, in seconds.
    std::optional<double> startSeconds;
    std::optional<double> stopSeconds;
};

// No more of a title is kept (no window shows more); a reader need not copy
// much more.
constexpr qsizetype PlaylistTitleBytes = 1024;
// A location longer than this names no file (every byte of the longest
// path escaped, and an authority): a reader may leave it out unread.
constexpr qsizetype PlaylistLocationBytes = 3 * 4096 + 64;

// The movie list lines that the entries of one playlist become, in order:
// the location made a local path, absolute against the playlist's folder;
// the title with any line break made a blank, cut after 1024 bytes (no
// window shows more); the image as the cover when
// it is a local file; the selection as time text. Entries that name a
// network address, a folder, another list or nothing usable are left out
// and counted.
class PlaylistLines {
public:
    // folder: the playlist's own, absolute. With cancel set, entries
    // stop being taken (cancelled() tells).
    PlaylistLines(QList<QByteArray>& lines, const QByteArray& folder, const std::atomic<bool>* cancel = nullptr);

    void add(const PlaylistEntry& entry);
    // An entry the reader found unusable before it was made.
    void leaveOut() { ++m_leftOut; }
    qsizetype leftOut() const { return m_leftOut; }
    // Looks at the cancel flag: true once it has been set.
    bool cancelled();

private:
    QList<QByteArray>& m_lines;
    QByteArray m_folder;
    const std::atomic<bool>* m_cancel;
    QList<QByteArray> m_fields;
    qsizetype m_leftOut = 0;
    qsizetype m_seen = 0;
    bool m_cancelled = false;
};

// The value of a VLC option ("start-time=12.5", also with a leading ":")
// when it is the one named and a number.
std::optional<double> VlcOptionSeconds(const QByteArray& option, const QByteArray& name);

// A movie link as the playlist writers take it.
struct SavedLink {
    QByteArray file;
    QByteArray title;       // as stored: empty when the link has none
    QByteArray cover;
    int startSeconds = 0;   // 0: from the beginning
    int stopSeconds = 0;    // 0: to the end (also when not after the start)
};
SavedLink SavedLinkOf(const QByteArray& line);

// path relative to folder (absolute, ending in "/") when it lies under it.
std::optional<QByteArray> PathUnderFolder(const QByteArray& path, const QByteArray& folder);

// The absolute folder, with its final "/", of a list saved as fileName.
QByteArray ListFolderOf(const QByteArray& fileName);
