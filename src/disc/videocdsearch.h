#pragma once
// The Video CD search of the start-up module: finding a Video CD in the
// CD-ROM drives and the list of what to play from it.
#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

class QObject;

// What a search found: the names to add, and the folder to make current
// (a drive's root when its own movie list is used, so that the list's
// relative names resolve there; empty: leave the current folder alone).
struct VideoCDFound {
    QList<QByteArray> names;
    QByteArray folder;
};

// The root of the drive the program runs from.
QByteArray OwnDriveRoot();

// One drive, by its root: its movie list or movie named by list (a path
// relative to the root), else the tracks of a Video CD (the "*.dat" files
// of its MPEGAV folder) or of a Super Video CD (the "*.mpg" files of its
// MPEG2 folder), in the order the folder lists them. Only CD-ROM drives
// are looked at.
std::optional<VideoCDFound> ScanVideoCDDrive(const QByteArray& root, const QByteArray& list);

// The program's own drive first, then every other drive in order, then the
// optical drives that hold a disc nobody mounted (read raw).
std::optional<VideoCDFound> FindVideoCD();

// Automatic start: only when the program runs from a CD-ROM drive.
bool VideoCDAutoEnabled();

// Runs FindVideoCD on a thread of its own, so that a slow drive never stops
// the window. done runs on the receiver's thread, once: with the answer, or
// with none when the search took longer than timeoutMs, which gives it up;
// never once the receiver is gone.
void FindVideoCDInBackground(QObject* receiver, int timeoutMs, std::function<void(std::optional<VideoCDFound>)> done);

// Disc images named to the movie list stand for their tracks.
std::optional<QList<QByteArray>> ExpandDiscImage(const QByteArray& name);
