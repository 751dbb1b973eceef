#pragma once
// What the player remembers of each movie it played: where it was left, how
// its two sound channels reach the speakers and which sound stream played.
// A movie is known by its path, and, so that a moved or renamed file is
// still found, by its size and a digest of its first and last 64 KiB. The
// store is one text file; the most recent movies are kept, the first line
// names the format, and a file that is not one of ours as a whole (damaged,
// cut short, foreign) is not read at all: the next save writes it anew.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

// How the two sides of a movie's sound reach the speakers: as they are, one
// side on both speakers, or both mixed on both.
enum class AudioChannels { Stereo = 0, Left = 1, Right = 2, Mono = 3 };

// A movie as the store knows it. A file that cannot be read, or holds
// nothing, is known by its path alone (size -1, no digest).
struct MovieIdentity {
    QByteArray path;
    qint64 size = -1;
    QByteArray digest;   // hex
    bool operator==(const MovieIdentity&) const = default;
};
// Reads at most 128 KiB of the file: run it where a wait does no harm.
MovieIdentity IdentifyMovie(const QByteArray& path);
// The bytes the digest covers at each end.
constexpr qint64 IdentityEndBytes = 64 * 1024;

struct RememberedMovie {
    MovieIdentity identity;
    std::uint32_t positionMs = 0;   // from the movie's start
    AudioChannels channels = AudioChannels::Stereo;
    std::uint32_t audioStream = 0;  // from 1; 0: the movie's own choice
};

class MovieMemory {
public:
    static constexpr int MostMovies = 1000;
    // A file larger than this cannot be one of ours (a thousand entries of
    // the longest paths stay below it) and is not read.
    static constexpr qint64 MostFileBytes = 16 * 1024 * 1024;

    const QList<RememberedMovie>& Movies() const { return movies_; }
    // The movie at its path with the same content, else one of the same
    // content elsewhere (moved or renamed), else none. A movie known by its
    // path alone is found only at its path.
    std::optional<RememberedMovie> Find(const MovieIdentity& movie) const;
    // The movie becomes the most recent one; the oldest past the most kept go.
    // An entry of the same content elsewhere, or of other content at the
    // same path, is replaced.
    void Put(const RememberedMovie& movie);
    void Clear() { movies_.clear(); }

    // The file's content; Parse refuses anything but that as a whole, and
    // says why in problem.
    QByteArray Serialize() const;
    static std::optional<MovieMemory> Parse(const QByteArray& bytes, QString* problem = nullptr);

private:
    QList<RememberedMovie> movies_;   // the most recent first
};

// $XDG_STATE_HOME/Merlo/MerloDisc/movies (~/.local/state when that is unset or relative).
QByteArray MovieMemoryFile();
// Reads the store; a missing file is an empty store, any other file that is
// not a store is one too, told on standard error. May wait on the disc.
MovieMemory LoadMovieMemory(const QByteArray& file);
// Replaces the file whole, its folder made when missing: a reader sees the
// old store or the new one, never a part. May wait on the disc.
bool SaveMovieMemory(const QByteArray& file, const QByteArray& content);

// Whether positions are remembered (the settings' Memory/RememberPositions,
// on by default), and the word to forget every movie, for whoever keeps a store.
bool RememberPositions();
void SetRememberPositions(bool on);
class MovieMemoryNews : public QObject {
    Q_OBJECT
public:
    static MovieMemoryNews& instance();
    void forget() { emit ForgetWanted(); }
signals:
    void ForgetWanted();
};
