#include "model/moviebatch.h"

#include "model/commatext.h"
#include "model/mlsfile.h"
#include "model/moviepaths.h"
#include "model/movielistmodel.h"
#include "model/playlistfile.h"

#include <sys/stat.h>

namespace {

// A relative name as the process would open it from startDir.
QByteArray openableName(const QByteArray& name, const QByteArray& startDir)
{
    if (name.startsWith('/') || startDir.isEmpty())
        return name;
    return startDir.endsWith('/') ? startDir + name : startDir + '/' + name;
}

// Lines are resolved in runs of this many between looks at the cancel flag.
constexpr qsizetype cancelCheckLines = 4096;

bool cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

} // namespace

namespace {
// Splits line into work and makes fields 0 and 2 absolute there; true when
// one of them changed.
bool resolveFields(const QByteArray& line, const QByteArray& folder, QList<QByteArray>& work)
{
    SplitCommaText(line, work);
    bool changed = false;
    for (qsizetype field : {0, 2}) {
        if (field >= work.size())
            break;
        QByteArray absolute = AbsolutePath(work[field], folder);
        if (absolute != work[field] && CanStoreMovieField(absolute)) {
            work[field] = std::move(absolute);
            changed = true;
        }
    }
    return changed;
}
} // namespace

bool ResolveEntryPaths(QByteArray& line, const QByteArray& folder, QList<QByteArray>& work)
{
    if (!resolveFields(line, folder, work))
        return false;
    line = JoinCommaText(work);
    return true;
}

namespace {
MovieNameExpander& movieNameExpander()
{
    static MovieNameExpander expander;
    return expander;
}
} // namespace

void SetMovieNameExpander(MovieNameExpander expander)
{
    movieNameExpander() = std::move(expander);
}

std::optional<QList<QByteArray>> ExpandMovieName(const QByteArray& name)
{
    const MovieNameExpander& expander = movieNameExpander();
    return expander ? expander(name) : std::nullopt;
}

MovieBatch ReadMovieBatch(const QList<QByteArray>& names, bool changeDir, const QByteArray& startDir,
                          const QByteArray& cwd, const std::atomic<bool>* cancel)
{
    MovieBatch batch;
    QList<QByteArray> work;
    for (const QByteArray& name : names) {
        if (cancelled(cancel))
            break;
        const ListFormat format = ListFormatOf(name);
        if (format == ListFormat::None) {
            // Names in a row make one part, made lines here: a disc image as
            // its tracks, which may take the disc reader seconds, off the
            // window's thread when the batch is read there.
            if (batch.parts.isEmpty() || batch.parts.last().isList)
                batch.parts.append(MovieBatch::Part());
            MovieBatch::Part& run = batch.parts.last();
            for (const QByteArray& movie : ExpandMovieName(name).value_or(QList<QByteArray>{name})) {
                if (!CanStoreMovieField(movie)) {
                    run.refused.append(movie);
                    continue;
                }
                QByteArray line = QuotedNameLine(movie);
                ResolveEntryPaths(line, cwd, work);
                run.lines.append(std::move(line));
            }
            continue;
        }
        MovieBatch::Part part;
        part.isList = true;
        part.name = name;
        if (format != ListFormat::Mls) {
            // Another player's entries are where its own folder says,
            // however the list was named.
            const QByteArray file = openableName(name, startDir);
            const PlaylistReading reading =
                ReadPlaylistFile(file, format, PathFolderPart(AbsolutePath(file, cwd)), part.lines, cancel);
            part.leftOut = reading.leftOut;
            part.broken = reading.broken;
            batch.parts.append(std::move(part));
            continue;
        }
        // With changeDir the entries of a list resolve against the list's
        // own folder; otherwise, as the other entries, against cwd.
        QByteArray base = cwd;
        if (changeDir) {
            const QByteArray folderPart = PathFolderPart(name);
            const QByteArray folder = folderPart.isEmpty() ? startDir : AbsolutePath(folderPart, startDir);
            if (folder.startsWith('/'))
                base = folder;
        }
        // Each line is resolved as it is read, so that a line that changes
        // is made once. A cancelled read keeps the lines as read.
        qsizetype read = 0;
        bool stop = false;
        const MovieListLineTaker take = [&](const QByteArray& line) {
            if (!stop && ++read % cancelCheckLines == 0)
                stop = cancelled(cancel);
            if (stop || !resolveFields(line, base, work))
                return QByteArray(line.constData(), line.size());
            return JoinCommaText(work);
        };
        if (!ReadMovieListFile(openableName(name, startDir), part.lines, take))
            part.lines.clear();
        batch.parts.append(std::move(part));
    }
    return batch;
}

qint64 MovieListBytes(const QList<QByteArray>& names, const QByteArray& startDir)
{
    qint64 total = 0;
    for (const QByteArray& name : names) {
        struct stat st {};
        if (IsListFileName(name) && ::stat(openableName(name, startDir).constData(), &st) == 0 && S_ISREG(st.st_mode))
            total += st.st_size;
    }
    return total;
}
