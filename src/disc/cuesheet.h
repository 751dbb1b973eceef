#pragma once
// Cue sheets (".cue"): the text that names a disc image's data file and
// the kind of its tracks. Only what the player needs is read: the one data
// file, and how the first track's sectors are stored in it.
#include "disc/imagelayout.h"

#include <QByteArray>

#include <optional>

// A cue sheet is a few lines; anything larger is no cue sheet.
constexpr qint64 maxCueSheetSize = 64 * 1024;

struct CueSheet {
    QByteArray dataFile; // as the sheet names it, in the sheet's folder when relative
    SectorRun sectors;   // from sector 0, as many as the data file holds
};

// The sheet at cuePath with the given text; nullopt for a sheet that names
// no data file or several, has no track, or is no cue sheet at all.
std::optional<CueSheet> ParseCueSheet(const QByteArray& cuePath, const QByteArray& text);

// The same sheet naming dataName as its data file, each line with the line
// end it had.
QByteArray CueSheetNaming(const QByteArray& text, const QByteArray& dataName);
