#pragma once
#include <QByteArray>
#include <QList>

// The ".mls" movie list file: plain bytes, one comma-text line per link.

// Lines of a file's content: a line ends at CR, LF or CR LF, a last line
// without an end still counts, and a byte 0 ends the content.
void ParseMovieListText(const QByteArray& data, QList<QByteArray>& lines);

// Files are read in pieces of this many bytes.
extern const qsizetype MovieListReadChunk;

// Appends the lines of the file to lines. Returns false and adds nothing
// when the file cannot be opened or read (missing, a folder, no rights,
// not a regular file).
bool ReadMovieListFile(const QByteArray& fileName, QList<QByteArray>& lines);

// Every line followed by CR LF.
QByteArray MovieListText(const QList<QByteArray>& lines);

// Replaces the file with the lines as a whole: the new content goes to a
// temporary file beside it that then takes its place, so a failed save
// leaves the old file as it was. Throws Exception naming the file.
void WriteMovieListFile(const QByteArray& fileName, const QList<QByteArray>& lines);
