#include "model/m3ufile.h"

#include "model/displaytext.h"
#include "model/fileuri.h"
#include "model/moviepaths.h"
#include "model/textfilelines.h"

#include <algorithm>

namespace {

bool startsWithDirective(QByteArrayView line, const char* directive)
{
    const qsizetype n = qsizetype(strlen(directive));
    return line.size() >= n && qstrnicmp(line.data(), directive, size_t(n)) == 0;
}

// The title of an "#EXTINF:" line: what follows the first comma outside
// quotes (attributes such as tvg-name="a,b" may stand before it). No more
// is copied than a title keeps.
QByteArray extinfTitle(QByteArrayView line)
{
    bool quoted = false;
    for (qsizetype i = 8; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ',' && !quoted) {
            const QByteArrayView title = line.sliced(i + 1).trimmed();
            return title.first(std::min(title.size(), PlaylistTitleBytes + 4)).toByteArray();
        }
    }
    return {};
}

// A path both VLC and mpv take as written: VLC undoes "%XX" and cuts at
// "#" and "?" even in a plain path, and it drops a line that is not UTF-8.
bool plainPath(const QByteArray& path, bool relative)
{
    if (path.isEmpty() || !path.isValidUtf8() || path.front() == ' ' || path.front() == '\t' || path.back() == ' '
        || path.back() == '\t')
        return false;
    for (const char c : path)
        if (uchar(c) < 0x20 || c == 0x7f || c == '%' || c == '#' || c == '?')
            return false;
    // A relative path whose first part holds a ":" reads as an address.
    const qsizetype slash = path.indexOf('/');
    return !relative || !(slash < 0 ? path : path.left(slash)).contains(':');
}

QByteArray utf8Title(const QByteArray& title)
{
    return title.isValidUtf8() ? title : DisplayText(title).toUtf8();
}

} // namespace

void M3uReader::line(const QByteArray& raw)
{
    // A view: a line may be megabytes long.
    const QByteArrayView line = QByteArrayView(raw).trimmed();
    if (line.isEmpty())
        return;
    if (line.front() == '#') {
        if (startsWithDirective(line, "#EXTINF:")) {
            m_next.title = extinfTitle(line);
        } else if (startsWithDirective(line, "#EXTVLCOPT:")) {
            const QByteArray option = line.sliced(11).first(std::min<qsizetype>(line.size() - 11, 64)).toByteArray();
            if (const auto start = VlcOptionSeconds(option, "start-time"))
                m_next.startSeconds = start;
            else if (const auto stop = VlcOptionSeconds(option, "stop-time"))
                m_next.stopSeconds = stop;
        }
        return;
    }
    if (line.size() > PlaylistLocationBytes)
        m_out.leaveOut();
    else {
        m_next.location = line.toByteArray();
        m_out.add(m_next);
    }
    m_next = PlaylistEntry();
}

bool ReadM3uFile(const QByteArray& fileName, PlaylistLines& out)
{
    M3uReader reader(out);
    return ReadTextFileLines(
        fileName, [&](const QByteArray& line) { reader.line(line); }, [&] { return out.cancelled(); });
}

QByteArray M3u8Text(const QList<QByteArray>& lines, const QByteArray& relativeFolder)
{
    QByteArray text = "#EXTM3U\n";
    const QByteArray cwd = CurrentDirectory();
    for (const QByteArray& line : lines) {
        const SavedLink link = SavedLinkOf(line);
        if (link.file.isEmpty())
            continue;
        if (!link.title.isEmpty())
            text += "#EXTINF:-1," + utf8Title(link.title) + '\n';
        if (link.startSeconds > 0)
            text += "#EXTVLCOPT:start-time=" + QByteArray::number(link.startSeconds) + '\n';
        if (link.stopSeconds > 0)
            text += "#EXTVLCOPT:stop-time=" + QByteArray::number(link.stopSeconds) + '\n';
        const QByteArray file = AbsolutePath(link.file, cwd);
        const std::optional<QByteArray> relative = PathUnderFolder(file, relativeFolder);
        if (relative && plainPath(*relative, true))
            text += *relative;
        else if (plainPath(file, false))
            text += file;
        else
            text += FileUri(file);
        text += '\n';
    }
    return text;
}
