#pragma once
// Reading a disc's structure with the disc libraries: the work of the disc
// reader's own process, never of the player's. The libraries trust what a
// disc says; what can be checked is checked before they see it, and what
// cannot is their process's risk alone.
#include "disc/discanswer.h"
#include "disc/imagelayout.h"

#include <QByteArray>

#include <optional>

struct DiscRequest {
    enum Kind { CueImage, NrgImage, Drive } kind = Drive;
    // What the libraries open: a cue sheet that names "disc.bin" beside it,
    // a Nero image, or an optical drive.
    QByteArray name;
    // The image's data file, open for reading (-1 for a drive).
    int dataFd = -1;
    // Where an image's sectors lie in its data file, read by us before the
    // libraries see the image.
    ImageLayout layout;
    // A file to find by its path on the disc ("/MPEGAV/AVSEQ01.DAT"); empty
    // for the tracks of a Video CD or Super Video CD, which it must then be.
    QByteArray path;
    // With the file, the entry points that the disc lists inside it.
    bool entries = false;
};

// The layout of an image whose data file is open at dataFd: of a cue sheet
// from its text (its data is that file, whatever the sheet names), of a
// Nero image from the image; nullopt for what is no such image.
std::optional<ImageLayout> ImageLayoutOf(DiscRequest::Kind kind, const QByteArray& sheet, int dataFd);

DiscAnswer ReadDisc(const DiscRequest& request);
