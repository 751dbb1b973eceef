#pragma once
#include <QByteArray>
#include <QList>

#include <atomic>
#include <functional>
#include <optional>

// The reading half of adding movies to a list: the movie lists named are
// read and their entries' paths resolved, apart from any list, so that it
// may run on another thread. MovieListModel::AddMovies(MovieBatch) adds the
// result where a synchronous AddMovies would have added it.
struct MovieBatch {
    struct Part {
        bool isList = false;
        QByteArray name;           // a name to add as it is (not a list)
        QList<QByteArray> lines;   // a list's entries, their paths resolved
        // The movies a name stands for (a disc image's tracks), found where
        // the batch was read: none for an ordinary name.
        std::optional<QList<QByteArray>> expansion;
    };
    QList<Part> parts;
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

// The bytes of the movie lists among names (relative ones taken from
// startDir), by the files' sizes.
qint64 MovieListBytes(const QList<QByteArray>& names, const QByteArray& startDir);
