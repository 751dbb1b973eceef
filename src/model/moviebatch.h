#pragma once
#include <QByteArray>
#include <QList>

#include <atomic>
#include <functional>
#include <optional>

// The reading half of adding movies to a list: the movie lists named are
// read, the other names made lines (a disc image's as its tracks), and all
// the lines' paths resolved, apart from any list, so that it may run on
// another thread. MovieListModel::AddMovies(MovieBatch) adds the result
// where a synchronous AddMovies would have added it.
struct MovieBatch {
    struct Part {
        bool isList = false;       // a list's entries; else those of names in a row
        QByteArray name;           // the list's name
        QList<QByteArray> lines;   // their paths resolved
        QList<QByteArray> refused; // names that no line can keep
        // Another player's playlist: entries that name no local movie file
        // were left out, and reading stopped at what it cannot read.
        qsizetype leftOut = 0;
        bool broken = false;
    };
    QList<Part> parts;
};

// What an add has to say of another player's playlist it read: the entries
// left out (no local movie file), and a list it could not read to its end.
struct ListNotice {
    QByteArray list;
    qsizetype leftOut = 0;
    bool broken = false;
};

// Names that stand for several movies (a disc image stands for its
// tracks): the expander gives them, or nothing for an ordinary name. It is
// set once, before any batch is read, and may be called on any thread.
using MovieNameExpander = std::function<std::optional<QList<QByteArray>>(const QByteArray& name)>;
void SetMovieNameExpander(MovieNameExpander expander);
std::optional<QList<QByteArray>> ExpandMovieName(const QByteArray& name);

// names and changeDir as AddMovies takes them; startDir is the folder that
// relative names and the lists' own folders are taken from, cwd the folder
// that entries of lists read without changeDir resolve against. With
// cancel set, the reading stops early and the batch is incomplete.
MovieBatch ReadMovieBatch(const QList<QByteArray>& names, bool changeDir, const QByteArray& startDir,
                          const QByteArray& cwd, const std::atomic<bool>* cancel = nullptr);

// Fields 0 (the file) and 2 (the cover) of an entry made absolute against
// folder, rewriting the line only when one of them changes; a path that a
// line cannot keep (a folder whose name holds a line break) stays as it
// was. work is scratch space kept between calls. True when it changed.
bool ResolveEntryPaths(QByteArray& line, const QByteArray& folder, QList<QByteArray>& work);

// The bytes of the lists among names, of every kind (relative ones taken
// from startDir), by the files' sizes.
qint64 MovieListBytes(const QList<QByteArray>& names, const QByteArray& startDir);

// Lists of this many bytes and more are read off the window's thread.
constexpr qint64 LargeMovieListBytes = 256 * 1024;

// Whether adding names reads so much of lists that it belongs on a thread
// of its own (MovieListLoader): the one test every add of the windows
// makes before it reads.
inline bool ReadsInBackground(const QList<QByteArray>& names, const QByteArray& startDir)
{
    return MovieListBytes(names, startDir) >= LargeMovieListBytes;
}
