#include "model/playlistentry.h"

#include "model/commatext.h"
#include "model/fileuri.h"
#include "model/movielistmodel.h"
#include "model/moviepaths.h"
#include "model/movietime.h"
#include "model/timetext.h"

#include <climits>
#include <cmath>
#include <sys/stat.h>

namespace {

// Entries are taken in runs of this many between looks at the cancel flag.
constexpr qsizetype cancelCheckEntries = 4096;

// The absolute local path a location names; nothing for another machine's
// address or one that no file can have.
std::optional<QByteArray> localPath(const QByteArray& location, bool isUri, const QByteArray& folder)
{
    QByteArray path;
    if (!UriScheme(location).isEmpty()) {
        std::optional<QByteArray> local = FileUriPath(location);
        if (!local)
            return std::nullopt;
        path = std::move(*local);
    } else {
        path = isUri ? UriReferencePath(location) : location;
    }
    // No file name holds a byte 0, a name longer than the system takes
    // cannot be opened, and a line break cannot be kept in a list line.
    if (path.isEmpty() || path.size() >= PATH_MAX || !CanStoreMovieField(path))
        return std::nullopt;
    return AbsolutePath(path, folder);
}

bool namesFolder(const QByteArray& path)
{
    struct stat st;
    return path.endsWith('/') || (::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode));
}

// Titles are shown on one line; a byte 0 would end the line they are kept in.
QByteArray oneLine(QByteArray title)
{
    // One of megabytes would cost the window seconds each time it is drawn.
    if (title.size() > PlaylistTitleBytes) {
        qsizetype end = PlaylistTitleBytes;
        // Not inside a UTF-8 character.
        while (end > 0 && (uchar(title[end]) & 0xC0) == 0x80)
            --end;
        title.truncate(end);
    }
    title.replace('\r', ' ').replace('\n', ' ').replace('\0', ' ');
    return title.trimmed();
}

// Time text of the edits for a count of seconds; none for what a time of
// day cannot hold, and for the start of the movie.
QByteArray selectionText(const std::optional<double>& seconds)
{
    if (!seconds || !std::isfinite(*seconds) || *seconds < 1 || *seconds >= 86400)
        return {};
    return LinkTimeText(SecondsToTime(*seconds)).toLocal8Bit();
}

int wholeSeconds(const QByteArray& timeText)
{
    return TimeOfDayMs(StrToTimeDef(timeText, 0)) / 1000;
}

} // namespace

PlaylistLines::PlaylistLines(QList<QByteArray>& lines, const QByteArray& folder, const std::atomic<bool>* cancel)
    : m_lines(lines), m_folder(folder), m_cancel(cancel)
{
}

void PlaylistLines::add(const PlaylistEntry& entry)
{
    if (m_cancelled || (++m_seen % cancelCheckEntries == 0 && cancelled()))
        return;
    std::optional<QByteArray> file = localPath(entry.location.trimmed(), entry.isUri, m_folder);
    for (qsizetype i = 0; !file && i < entry.otherLocations.size(); ++i)
        file = localPath(entry.otherLocations[i].trimmed(), entry.isUri, m_folder);
    // A list in a list is not followed: it may name itself.
    if (!file || IsListFileName(*file) || namesFolder(*file)) {
        ++m_leftOut;
        return;
    }
    m_fields.clear();
    m_fields << *file << oneLine(entry.title);
    const std::optional<QByteArray> cover =
        entry.image.isEmpty() ? std::nullopt : localPath(entry.image.trimmed(), true, m_folder);
    m_fields << (cover && !cover->endsWith('/') ? *cover : QByteArray());
    m_fields << selectionText(entry.startSeconds) << selectionText(entry.stopSeconds);
    while (m_fields.size() > 1 && m_fields.last().isEmpty())
        m_fields.removeLast();
    m_lines.append(JoinCommaText(m_fields));
}

bool PlaylistLines::cancelled()
{
    if (!m_cancelled && m_cancel && m_cancel->load(std::memory_order_relaxed))
        m_cancelled = true;
    return m_cancelled;
}

std::optional<double> VlcOptionSeconds(const QByteArray& option, const QByteArray& name)
{
    QByteArray text = option.trimmed();
    if (text.startsWith(':'))
        text.remove(0, 1);
    if (!text.startsWith(name) || text.size() <= name.size() || text[name.size()] != '=')
        return std::nullopt;
    bool ok = false;
    const double value = text.mid(name.size() + 1).trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

SavedLink SavedLinkOf(const QByteArray& line)
{
    const QList<QByteArray> fields = SplitCommaText(line);
    SavedLink link;
    link.file = fields.value(0);
    link.title = fields.value(1);
    link.cover = fields.value(2);
    link.startSeconds = wholeSeconds(fields.value(3));
    link.stopSeconds = wholeSeconds(fields.value(4));
    // A stop that is not after the start is the end of the movie.
    if (link.stopSeconds <= link.startSeconds)
        link.stopSeconds = 0;
    return link;
}

std::optional<QByteArray> PathUnderFolder(const QByteArray& path, const QByteArray& folder)
{
    if (folder.isEmpty() || !folder.endsWith('/') || path.size() <= folder.size() || !path.startsWith(folder))
        return std::nullopt;
    return path.mid(folder.size());
}

QByteArray ListFolderOf(const QByteArray& fileName)
{
    return PathFolderPart(AbsolutePath(fileName, CurrentDirectory()));
}
