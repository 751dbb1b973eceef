#pragma once
// The disc reader's confinement. The disc libraries trust every byte of a
// disc, and a crafted one can make them write where the disc says; so
// before they read a byte the reader gives up every right it does not need,
// and what such a write could then run can reach nothing but the disc.
//
// Once confined the process may only read the descriptors it holds, write
// its answer on standard output, manage its memory and end: no new file,
// no socket, no process, no signal to anyone. A call outside that ends it
// at once (killed by SIGSYS).
//
// The libraries still open the disc by name. Each such name is a held
// file: descriptors opened before, one handed out for each open of the
// name, and one that answers a stat of it. Any other name ends the process.
#include <QByteArray>
#include <QList>

struct HeldFile {
    QByteArray name;
    int statFd = -1;
    QList<int> opens;
};

// At most this many held files, each with at most maxHeldOpens descriptors.
constexpr int maxHeldFiles = 4;
constexpr int maxHeldOpens = 32;

// Descriptors the process holds for reading besides the held files' (the
// image's data file). drive: the held files are a drive's device, whose
// descriptors also take the drive's own requests (ioctl).
// answerBytes: the most it writes, also when its answer goes to a file.
struct Confinement {
    QList<HeldFile> files;
    QList<int> readable;
    bool drive = false;
    qint64 answerBytes = 0;
};

// Confines the calling process, which must have no other thread. Also
// ends its rights to open descriptors, start processes and grow files
// (resource limits), and makes it the leader of a new session, so that
// the player, which ends the reader's whole group, ends all it left.
// False when the confinement could not be made whole; the reader must then
// not read the disc.
bool ConfineReader(const Confinement& confinement);
