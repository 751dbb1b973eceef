/*
 * Routes a playlist to the reader or writer of its format. On reading, the format's reader is
 * handed one PlaylistLines, which appends finished lines straight to the caller's list, so a
 * failed read has to be undone here. On saving, our own format has its paths made relative here,
 * while the XSPF and M3U8 writers are given the folder instead.
 */
#include "model/playlistfile.h"

#include "model/commatext.h"
#include "model/m3ufile.h"
#include "model/mlsfile.h"
#include "model/playlistentry.h"
#include "model/plsfile.h"
#include "model/xspffile.h"

namespace {

// The lines with their files and covers under folder made relative to it.
QList<QByteArray> relativeLines(const QList<QByteArray>& lines, const QByteArray& folder)
{
    QList<QByteArray> out;
    out.reserve(lines.size());
    QList<QByteArray> fields;
    for (const QByteArray& line : lines) {
        SplitCommaText(line, fields);
        bool changed = false;
        for (qsizetype field : {0, 2}) {
            // A line may end before its cover, since empty fields at the end are not stored.
            if (field >= fields.size())
                break;
            // With folder "/m/", "/m/a/b.avi" becomes "a/b.avi"; a path outside the folder stays
            // absolute.
            if (const std::optional<QByteArray> relative = PathUnderFolder(fields[field], folder)) {
                fields[field] = *relative;
                changed = true;
            }
        }
        // An unchanged line is passed on byte for byte rather than split and joined again.
        out.append(changed ? JoinCommaText(fields) : line);
    }
    return out;
}

} // namespace

PlaylistReading ReadPlaylistFile(const QByteArray& fileName, ListFormat format, const QByteArray& folder,
                                 QList<QByteArray>& lines, const std::atomic<bool>* cancel)
{
    PlaylistReading reading;
    // Entries the caller already had lie below this count and survive a failed read.
    const qsizetype had = lines.size();
    PlaylistLines out(lines, folder, cancel);
    switch (format) {
    case ListFormat::M3u:
        reading.opened = ReadM3uFile(fileName, out);
        break;
    case ListFormat::Pls:
        reading.opened = ReadPlsFile(fileName, out);
        break;
    case ListFormat::Xspf: {
        const XspfRead read = ReadXspfFile(fileName, out);
        reading.opened = read != XspfRead::Unreadable;
        reading.broken = read == XspfRead::Broken;
        break;
    }
    default:
        break;
    }
    // A file that could not be read adds nothing, as a movie list's.
    if (!reading.opened)
        lines.resize(had);
    else
        reading.leftOut = out.leftOut();
    return reading;
}

ListFormat SavedListFormat(const QByteArray& fileName, ListFormat chosen)
{
    // PLS is recognised but has no writer, so "a.pls" falls through to the chosen format: Xspf if
    // that was chosen, Mls if None was.
    const ListFormat named = ListFormatOf(fileName);
    if (named == ListFormat::Mls || named == ListFormat::Xspf || named == ListFormat::M3u)
        return named;
    if (chosen == ListFormat::Xspf || chosen == ListFormat::M3u)
        return chosen;
    return ListFormat::Mls;
}

void WriteListFile(const QByteArray& fileName, const QList<QByteArray>& lines, ListFormat format, bool relative)
{
    const QByteArray folder = relative ? ListFolderOf(fileName) : QByteArray();
    switch (format) {
    case ListFormat::Xspf:
        ReplaceListFile(fileName, XspfText(lines, folder));
        return;
    case ListFormat::M3u:
        ReplaceListFile(fileName, M3u8Text(lines, folder));
        return;
    default:
        WriteMovieListFile(fileName, relative ? relativeLines(lines, folder) : lines);
        return;
    }
}
