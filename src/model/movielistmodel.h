#pragma once
#include "model/moviebatch.h"
#include "model/movielisthost.h"
#include "model/moviepaths.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <vector>

// The fields of a movie link, in the order its list line holds them.
enum MovieField : quint8 { mfFile, mfTitle, mfCover, mfStart, mfStop };

// True when a field (or a name) can be kept in a list line and read back
// as written: it holds no line break (CR, LF) and no byte 0. Windows that
// edit the list check a value with it before SetMovieField, which refuses
// such a value with an Exception.
bool CanStoreMovieField(const QByteArray& value);
// The line added for a plain file name: the name as one quoted field.
QByteArray QuotedNameLine(const QByteArray& name);

// The movie list: one comma-text line per movie link (its MovieFields),
// each with a played mark, plus the current entry. Every change ends in the host's refreshes;
// stopping and pausing play is asked of the host as well.
class MovieListModel {
public:
    explicit MovieListModel(MovieListHost* host = nullptr);

    void SetHost(MovieListHost* host);

    int MovieCount() const { return int(m_movies.size()); }
    QByteArray GetMovieField(int index, MovieField field) const;
    void SetMovieField(int index, MovieField field, const QByteArray& value);

    void ClearMovies();
    // Names that CanStoreMovieField refuses are left out and reported to
    // the host's RefuseNames, once per call. With changeDir, the relative
    // entries of each list resolve against that list's own folder.
    void AddMovies(const QList<QByteArray>& names, bool changeDir);
    // The adding half of the same, for lists read by ReadMovieBatch (which
    // may run on another thread); changeDir has been acted on by then.
    void AddMovies(MovieBatch batch);
    void SaveMovies(const QByteArray& fileName) const;
    // Saved as a list of that kind (WriteListFile), relative paths or not.
    void SaveMovies(const QByteArray& fileName, ListFormat format, bool relative) const;
    void DeleteMovie(int index);
    int MoveMovie(int from, int to);
    int CopyMovie(int index);

    using ListNotice = ::ListNotice;

    void ClearPlayedMarks();
    int RandomUnplayedIndex();
    void SeedRandom(std::uint32_t seed) { m_random.seed(seed); }

    // Read access for the windows that show the list.
    const QList<QByteArray>& Lines() const { return m_movies; }
    const std::vector<quint8>& PlayedMarks() const { return m_marks; }
    bool IsPlayed(int index) const;
    void SetPlayed(int index, bool played);
    // A number that names the entry at index for as long as it is in the
    // list: it follows moves and rewrites, and no other entry ever gets it
    // (a copy is another entry). 0 for no entry.
    quint64 EntryId(int index) const;

    int CurrentIndex() const { return m_currentIndex; }
    // For the navigation of the owning window; no refresh is made here.
    void SetCurrentIndex(int index) { m_currentIndex = index; }
    bool BatchUpdate() const { return m_batchUpdate; }

private:
    // The two halves of SetMovieField: split the line into the work list
    // and give the field's current text; then write value into it.
    QByteArray loadFields(int index, MovieField field);
    void storeField(int index, MovieField field, const QByteArray& value);
    void insertLine(qsizetype at, const QByteArray& line, quint8 mark, quint64 id = 0);
    void giveNewIds();  // to the lines added at the end without insertLine
    void removeLine(qsizetype at);

    MovieListHost* m_host;
    QList<QByteArray> m_movies;
    std::vector<quint8> m_marks;  // one per line, not part of the text
    qsizetype m_marked = 0;       // how many marks are set
    std::vector<quint64> m_ids;   // one per line, see EntryId
    quint64 m_lastId = 0;
    QList<QByteArray> m_workList;  // fields of the line being rewritten
    int m_currentIndex = -1;
    bool m_batchUpdate = false;
    std::mt19937 m_random;
};
