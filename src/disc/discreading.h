#pragma once
// Reading a disc's structure with the disc libraries: the work of the disc
// reader's own process, never of the player's. The libraries trust what a
// disc says; what can be checked is checked before they see it, and what
// cannot is their process's risk alone.
#include "disc/discanswer.h"

#include <QByteArray>

struct DiscRequest {
    enum Kind { CueImage, NrgImage, Drive } kind = Drive;
    // What the libraries open: a cue sheet that names "disc.bin" beside it,
    // a Nero image, or an optical drive.
    QByteArray name;
    // The image's data file, open for reading (-1 for a drive).
    int dataFd = -1;
    // A file to find by its path on the disc ("/MPEGAV/AVSEQ01.DAT"); empty
    // for the tracks of a Video CD or Super Video CD, which it must then be.
    QByteArray path;
    // With the file, the entry points that the disc lists inside it.
    bool entries = false;
};

DiscAnswer ReadDisc(const DiscRequest& request);
