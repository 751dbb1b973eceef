#pragma once
#include <QByteArray>

// Path rules of movie links. Paths are bytes as the file system has them;
// "/" is the only separator.

// Up to and including the last "/"; empty when there is none.
QByteArray PathFolderPart(const QByteArray& path);

// From the last "." after the last "/", dot included; empty otherwise.
QByteArray PathExtension(const QByteArray& path);

// The kinds of list file a name's extension says, in any letter case:
// ".mls" our own; ".m3u" and ".m3u8", ".pls" and ".xspf" other players'.
enum class ListFormat { None, Mls, M3u, Pls, Xspf };
ListFormat ListFormatOf(const QByteArray& path);

// True when the extension is ".mls" in any letter case.
inline bool IsMovieListName(const QByteArray& path) { return ListFormatOf(path) == ListFormat::Mls; }
// True for a list of any of the kinds.
inline bool IsListFileName(const QByteArray& path) { return ListFormatOf(path) != ListFormat::None; }

// The title a link gets when it has none: the file name without folder and
// extension.
QByteArray DefaultTitle(const QByteArray& path);

// The process's current directory, or empty when it cannot be read.
QByteArray CurrentDirectory();

// Makes the folder part of path the current directory; failures are
// ignored and leave it as it was.
void ChangeToFolderOf(const QByteArray& path);

// path resolved against cwd without consulting the file system: "." and
// ".." parts and repeated slashes are resolved by their text, links are not
// followed. An empty path stays empty; a path that is already absolute and
// normal comes back as the same bytes.
QByteArray AbsolutePath(const QByteArray& path, const QByteArray& cwd);

// The path with "/" for each "\" and a drive ("D:\") dropped, so that it
// lies in the folder the entry was resolved against (a list written on
// Windows, kept with its movies); empty when the path holds no "\".
QByteArray WindowsPathVariant(const QByteArray& path);

// The file an entry names: the path as written when something exists
// there, else its Windows variant when that exists, else the path as
// written (which then counts as missing). The entry itself is not changed.
QByteArray ResolveMovieFile(const QByteArray& path);
