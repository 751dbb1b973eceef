/*
 * Identifies a movie by its size and a hash of its two ends, and keeps a bounded list, newest
 * first, of the position, channels and audio stream remembered for each. An identity made from the
 * file serves both to look up an entry and to replace it. The list is turned into tab-separated
 * text for saving, and reading takes a store whole or refuses it, in which case loading goes on
 * with an empty memory. The user's setting for remembering positions is kept apart, in the
 * program's settings.
 */
#include "model/moviememory.h"

#include "platform/safefile.h"
#include "platform/settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The first line a store must have. Parse refuses any other, so a change here makes existing
// stores unreadable.
const QByteArray Header = "MerloDisc remembered movies 1";

QByteArray encodedPath(const QByteArray& path)
{
    // Tabs, line breaks and bytes that are not UTF-8 stay as they are, unseen.
    return path.toPercentEncoding("/", "\t");
}

// Takes plain decimal digits with at most a leading minus, which shuts out the spaces and plus
// signs toLongLong would accept. 19 characters are enough for the largest qint64; a lone minus
// passes the loop but fails in the conversion.
bool readNumber(const QByteArray& field, qint64 low, qint64 high, qint64& value)
{
    if (field.isEmpty() || field.size() > 19)
        return false;
    for (qsizetype i = 0; i < field.size(); ++i)
        if ((field[i] < '0' || field[i] > '9') && !(field[i] == '-' && i == 0))
            return false;
    bool ok = false;
    value = field.toLongLong(&ok);
    return ok && value >= low && value <= high;
}

// Empty is valid: it marks a movie known by its path alone. Otherwise it must be what toHex gives
// for SHA-256, 32 bytes as 64 lower-case digits.
bool isDigest(const QByteArray& field)
{
    if (field.isEmpty())
        return true;
    if (field.size() != 64)
        return false;
    for (char c : field)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// One pread may give fewer bytes than asked or be interrupted, hence the loop. An end of file
// before size bytes counts as failure, and a size of 0 succeeds without reading.
bool readFully(int fd, char* data, qint64 size, off_t at)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size_t(size), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
        at += n;
    }
    return true;
}
} // namespace

// On any failure the result still carries the path, without size and digest being set from the
// file, and Find then goes by path.
MovieIdentity IdentifyMovie(const QByteArray& path)
{
    MovieIdentity identity;
    identity.path = path;
    const int fd = OpenRegularFile(path);
    if (fd < 0)
        return identity;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        const qint64 size = st.st_size;
        const qint64 head = std::min(size, IdentityEndBytes);
        // The tail never starts inside the head, so no byte is read twice. At one and a half times
        // IdentityEndBytes the head is a full piece and the tail the remaining half; a file no
        // larger than one piece has an empty tail.
        const qint64 tailAt = std::max(head, size - IdentityEndBytes);
        QByteArray bytes(head + (size - tailAt), Qt::Uninitialized);
        if (readFully(fd, bytes.data(), head, 0) && readFully(fd, bytes.data() + head, size - tailAt, off_t(tailAt))) {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(QByteArray::number(size));
            hash.addData(bytes);
            // Set together, and only after both reads succeeded: Parse refuses an entry that has
            // one without the other.
            identity.size = size;
            identity.digest = hash.result().toHex();
        }
    }
    ::close(fd);
    return identity;
}

std::optional<RememberedMovie> MovieMemory::Find(const MovieIdentity& movie) const
{
    const bool byContent = movie.size > 0 && !movie.digest.isEmpty();
    auto sameContent = [&](const RememberedMovie& m) {
        return byContent && m.identity.size == movie.size && m.identity.digest == movie.digest;
    };
    // An entry that matches in path and content wins over a copy elsewhere. The same path with
    // other content is no match, since the file there is another movie now. Without a digest to
    // compare, only entries that have none themselves match by path.
    for (const RememberedMovie& m : movies_)
        if (m.identity.path == movie.path && (sameContent(m) || (!byContent && m.identity.digest.isEmpty())))
            return m;
    // The same content under another path is a movie that was moved or renamed.
    for (const RememberedMovie& m : movies_)
        if (sameContent(m))
            return m;
    return std::nullopt;
}

void MovieMemory::Put(const RememberedMovie& movie)
{
    const MovieIdentity& id = movie.identity;
    const bool byContent = id.size > 0 && !id.digest.isEmpty();
    // Drops what the new entry replaces, by path or by content, so neither occurs twice.
    // Prepending keeps the newest first, and the trimming below therefore drops the oldest.
    movies_.removeIf([&](const RememberedMovie& m) {
        return m.identity.path == id.path
            || (byContent && m.identity.size == id.size && m.identity.digest == id.digest);
    });
    movies_.prepend(movie);
    while (movies_.size() > MostMovies)
        movies_.removeLast();
}

QByteArray MovieMemory::Serialize() const
{
    // One line a movie: size, digest, position, channels, stream, path.
    QByteArray out = Header + '\n';
    for (const RememberedMovie& m : movies_) {
        // The path is percent-encoded, so a tab or line break in a name cannot split the fields or
        // the line.
        out += QByteArray::number(m.identity.size) + '\t' + m.identity.digest + '\t'
             + QByteArray::number(m.positionMs) + '\t' + QByteArray::number(int(m.channels)) + '\t'
             + QByteArray::number(m.audioStream) + '\t' + encodedPath(m.identity.path) + '\n';
    }
    return out;
}

std::optional<MovieMemory> MovieMemory::Parse(const QByteArray& bytes, QString* problem)
{
    auto refuse = [problem](const QString& why) -> std::optional<MovieMemory> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (bytes.size() > MostFileBytes)
        return refuse(QStringLiteral("larger than any store"));
    if (!bytes.startsWith(Header + '\n'))
        return refuse(QStringLiteral("not a store of remembered movies"));
    // A store ends with its last line's break: one cut short does not.
    if (!bytes.endsWith('\n'))
        return refuse(QStringLiteral("cut short"));
    MovieMemory memory;
    const QList<QByteArray> lines = bytes.sliced(Header.size() + 1).split('\n');
    // The text ends with a line break, so split gives an empty last piece, which the bound leaves
    // out. A store of just the header gives that one piece and no movies.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        qint64 size = 0, position = 0, channels = 0, stream = 0;
        if (fields.size() != 6 || !readNumber(fields[0], -1, std::numeric_limits<qint64>::max(), size)
            || !isDigest(fields[1]) || !readNumber(fields[2], 0, 0xFFFFFFFFLL, position)
            || !readNumber(fields[3], 0, 3, channels) || !readNumber(fields[4], 0, 0xFFFFFFFFLL, stream)
            || fields[5].isEmpty() || memory.movies_.size() >= MostMovies)
            return refuse(QStringLiteral("damaged at line %1").arg(i + 2));
        RememberedMovie m;
        m.identity.size = size;
        m.identity.digest = fields[1];
        m.identity.path = QByteArray::fromPercentEncoding(fields[5]);
        // A size above 0 and a digest must come together or both be absent. A byte 0 can only
        // appear once the path is decoded, so it is looked for here.
        if (m.identity.path.isEmpty() || m.identity.path.contains('\0') || (size > 0) != !m.identity.digest.isEmpty())
            return refuse(QStringLiteral("damaged at line %1").arg(i + 2));
        m.positionMs = std::uint32_t(position);
        m.channels = AudioChannels(channels);
        m.audioStream = std::uint32_t(stream);
        memory.movies_.append(m);
    }
    return memory;
}

QByteArray MovieMemoryFile()
{
    QByteArray state = qgetenv("XDG_STATE_HOME");
    // A relative value is ignored, as the XDG base directory rules ask; HOME is used only if
    // absolute too, and then Qt's home path.
    if (!state.startsWith('/')) {
        const QByteArray home = qgetenv("HOME");
        state = (home.startsWith('/') ? home : QFile::encodeName(QDir::homePath())) + "/.local/state";
    }
    return state + "/Merlo/MerloDisc/movies";
}

MovieMemory LoadMovieMemory(const QByteArray& file)
{
    QByteArray bytes;
    const ReadResult read = ReadRegularFile(file, MovieMemory::MostFileBytes, bytes);
    // No file yet is the ordinary first start and is not reported. The other failures are told on
    // stderr and also give an empty memory.
    if (read == ReadResult::Missing)
        return {};
    QString problem;
    std::optional<MovieMemory> memory;
    if (read == ReadResult::Ok)
        memory = MovieMemory::Parse(bytes, &problem);
    else
        problem = read == ReadResult::TooLarge ? QStringLiteral("larger than any store")
                : read == ReadResult::NotRegular ? QStringLiteral("not a regular file")
                                                 : QStringLiteral("unreadable");
    if (!memory) {
        std::fprintf(stderr, "merlodisc: the remembered movies in %s are ignored (%s); the file will be written anew\n",
                     file.constData(), problem.toLocal8Bit().constData());
        return {};
    }
    return *memory;
}

bool SaveMovieMemory(const QByteArray& file, const QByteArray& content)
{
    const qsizetype slash = file.lastIndexOf('/');
    // A bare name or a file directly under the root has no folder to make. The result of mkpath is
    // not looked at; what is returned speaks for the replacing alone.
    if (slash > 0)
        QDir().mkpath(QFile::decodeName(file.left(slash)));
    return ReplaceFileContent(file, content) == ReplaceResult::Ok;
}

bool RememberPositions()
{
    // Positions are remembered unless the setting says otherwise.
    return openSettings()->value(QStringLiteral("Memory/RememberPositions"), true).toBool();
}

void SetRememberPositions(bool on)
{
    auto settings = openSettings();
    settings->setValue(QStringLiteral("Memory/RememberPositions"), on);
}

MovieMemoryNews& MovieMemoryNews::instance()
{
    // Made at the first call and shared by every caller after it.
    static MovieMemoryNews news;
    return news;
}
