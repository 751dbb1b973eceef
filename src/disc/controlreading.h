#pragma once
// The playback control of a Video CD or Super Video CD as the disc reader
// reads it: INFO, LOT and PSD decoded, the segment items found in the
// SEGMENT folder, the entry points that lists start at timed, every play
// number checked against what the disc has. The disc itself is reached
// only through the source's functions, so that the reading opens nothing.
#include "disc/disccontrol.h"
#include "disc/discfile.h"
#include "disc/entriesfile.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

struct ControlSource {
    // The data of the disc's file at path (found without regard to case),
    // at most `most` bytes; nullopt when there is none or it cannot be read.
    std::function<std::optional<QByteArray>(const QByteArray& path, qsizetype most)> file;
    // The files of a folder of the disc, their paths from its root.
    std::function<QList<DiscFile>(const QByteArray& folder)> folder;
    // The CD track each of the movie tracks lies in, in their order.
    QList<unsigned> trackNumbers;
    // The disc's entry points; nullopt when it lists none or a damaged list.
    std::function<std::optional<QList<DiscEntry>>()> entries;
    // The time in ms of the entry point at sector `sector` of movie track
    // `track` (from 0).
    std::function<std::uint32_t(qsizetype track, std::uint32_t sector)> entryTime;
};

// The most bytes the control may take in the reader's answer: a disc that
// needs more has its control left out, and plays its tracks.
constexpr qsizetype maxControlAnswerBytes = 256 * 1024;

// nullopt for a disc without playback control, or with one that cannot be
// followed (no INFO, no sound list to open on, too large to hand over).
std::optional<DiscControl> ReadDiscControl(const ControlSource& source, const QList<DiscFile>& tracks);
