#pragma once
#include <QByteArray>
#include <QList>

#include <functional>

// The ".mls" movie list file: plain bytes, one comma-text line per link.

// Lines of a file's content: a line ends at CR, LF or CR LF, a last line
// without an end still counts, and a byte 0 ends the content. A UTF-8
// byte-order mark at the very start is skipped.
void ParseMovieListText(const QByteArray& data, QList<QByteArray>& lines);

// Files are read in pieces of this many bytes.
extern const qsizetype MovieListReadChunk;

// Appends the lines of the file to lines. Returns false and adds nothing
// when the file cannot be opened or read (missing, a folder, no rights,
// not a regular file).
bool ReadMovieListFile(const QByteArray& fileName, QList<QByteArray>& lines);

// The same with each line passed through take, which gives the line to
// keep. The line it is handed may be a view of the bytes read, valid only
// for the call: what it keeps must be its own copy.
using MovieListLineTaker = std::function<QByteArray(const QByteArray& line)>;
bool ReadMovieListFile(const QByteArray& fileName, QList<QByteArray>& lines, const MovieListLineTaker& take);

// Every line followed by CR LF.
QByteArray MovieListText(const QList<QByteArray>& lines);

// Replaces the file with the lines as a whole (ReplaceFileContent: a failed
// save leaves the old file as it was, a link keeps pointing at the file it
// names). Throws Exception naming the file, and why where a user can act on
// it; a line holding a line break is refused before anything is written.
void WriteMovieListFile(const QByteArray& fileName, const QList<QByteArray>& lines);

// The two halves of it, for every kind of list that is saved: the refusal of
// a line that holds a line break, and the replacing of the file with text.
void CheckListLines(const QByteArray& fileName, const QList<QByteArray>& lines);
void ReplaceListFile(const QByteArray& fileName, const QByteArray& text);
