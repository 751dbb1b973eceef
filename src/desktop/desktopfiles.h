#pragma once
#include <QByteArray>
#include <QList>
#include <optional>

// The movie-list file type on a freedesktop desktop: a shared-mime-info
// package for the extension with its icon, the player's desktop entry (its
// default action opens the files, its "Play" action adds "/play") and the two
// icons. Written under $XDG_DATA_HOME at every start, and by the build for a
// system-wide install, from the same templates so that both hold one text.

struct DesktopFile {
    QByteArray path;       // relative to a data folder, e.g. "applications/merlodisc.desktop"
    QByteArray contents;
};

constexpr char MovieListMimeType[] = "application/x-merlodisc-movielist";

// Every type the player opens, as desktops and other programs name it: the
// movie list's first, then other players' playlists, MPEG program, system
// and elementary streams, transport streams and the Video CD images. The desktop entry and the media
// interface both declare this list.
QList<QByteArray> PlayerMimeTypes();

// The files for an executable at exe (absolute path bytes) and a file-name
// extension such as ".mls". The desktop entry is left out when exe cannot be
// written into one (not UTF-8, control characters). Empty for an extension
// that is not a dot and letters, digits, "_" or "-".
QList<DesktopFile> MovieListDesktopFiles(const QByteArray& extension, const QByteArray& exe);

// One argument of a desktop entry's Exec key, quoted and escaped as the
// desktop-entry format wants it; nothing when it cannot be written.
std::optional<QByteArray> DesktopExecArgument(const QByteArray& argument);

struct DesktopRegistration {
    QByteArray dataHome;                 // where the user's files go
    QList<QByteArray> systemDataDirs;    // a file already there as it stands needs no copy
    bool refreshDatabases = true;        // run the database tools after a change
};

// The folders from the environment: $XDG_DATA_HOME (or ~/.local/share) and
// $XDG_DATA_DIRS (or /usr/local/share:/usr/share). A relative path counts as unset.
DesktopRegistration DesktopRegistrationFromEnvironment();

// Writes the files that differ from what the data home (or, for a file the
// user has no copy of, a system folder) already holds, and starts the MIME
// and desktop database tools, when present, for what changed. Returns the
// relative paths written. Never throws; a failure leaves the rest alone.
QList<QByteArray> WriteDesktopFiles(const QList<DesktopFile>& files, const DesktopRegistration& where);

// At every start: the files for the running executable under the user's data home.
void RegisterMovieListType(const QByteArray& extension);
