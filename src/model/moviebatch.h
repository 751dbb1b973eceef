#pragma once
#include <QByteArray>
#include <QList>

#include <atomic>

// The reading half of adding movies to a list: the movie lists named are
// read, the other names made lines (a disc image's as its tracks), and all
// the lines' paths resolved, apart from any list, so that it may run on
// another thread. MovieListModel::AddMovies(MovieBatch) adds the result
// where a synchronous AddMovies would have added it.
struct MovieBatch {
    struct Part {
        bool isList = false;       // a list's entries; else those of names in a row
        QList<QByteArray> lines;   // their paths resolved
        QList<QByteArray> refused; // names that no line can keep
    };
    QList<Part> parts;
};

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
