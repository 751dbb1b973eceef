#include "disc/cuesheet.h"

namespace {
QByteArray keywordOf(const QByteArray& line)
{
    const QByteArray trimmed = line.trimmed();
    const qsizetype space = trimmed.indexOf(' ');
    return trimmed.left(space < 0 ? trimmed.size() : space).toUpper();
}

// What a FILE line names, quotes and type and all; empty for any other line.
QByteArray fileArgument(const QByteArray& line)
{
    return keywordOf(line) == "FILE" ? line.trimmed().mid(4).trimmed() : QByteArray();
}

// "MODE2/2352": how a track of that mode is stored; the raw sectors of a
// Video CD unless the mode says otherwise.
SectorRun runOfMode(const QByteArray& mode)
{
    SectorRun run;
    run.blockSize = 2352;
    run.dataStart = 24;
    const qsizetype slash = mode.indexOf('/');
    bool ok = false;
    const int size = slash < 0 ? 0 : mode.mid(slash + 1).toInt(&ok);
    if (!ok || size < 2048 || size > 2352)
        return run;
    run.blockSize = std::uint32_t(size);
    const bool mode1 = mode.left(slash).toUpper() == "MODE1";
    // Sync and header (16 bytes), then for Mode 2 a subheader (8 bytes);
    // a 2336-byte block starts at the subheader, a 2048-byte one at the data.
    if (size == 2352)
        run.dataStart = mode1 ? 16 : 24;
    else if (size == 2336)
        run.dataStart = 8;
    else
        run.dataStart = 0;
    return run;
}
} // namespace

std::optional<CueSheet> ParseCueSheet(const QByteArray& cuePath, const QByteArray& text)
{
    const QByteArray folder = cuePath.left(cuePath.lastIndexOf('/') + 1);
    CueSheet sheet;
    int tracks = 0;
    for (const QByteArray& line : text.split('\n')) {
        const QByteArray keyword = keywordOf(line);
        const QList<QByteArray> words = line.simplified().split(' ');
        if (keyword == "TRACK") {
            // "TRACK 01 MODE2/2352": the first track's sectors are read.
            if (tracks++ == 0)
                sheet.sectors = runOfMode(words.value(2));
            continue;
        }
        const QByteArray rest = fileArgument(line);
        if (rest.isEmpty())
            continue;
        QByteArray name;
        if (rest.startsWith('"')) {
            const qsizetype close = rest.indexOf('"', 1);
            if (close < 0)
                return std::nullopt;
            name = rest.mid(1, close - 1);
        } else {
            const qsizetype end = rest.indexOf(' ');
            name = end < 0 ? rest : rest.left(end);
        }
        if (name.isEmpty() || name.contains('\0'))
            return std::nullopt;
        const QByteArray path = name.startsWith('/') ? name : folder + name;
        if (!sheet.dataFile.isEmpty() && sheet.dataFile != path)
            return std::nullopt; // one data file per sheet is all the reader knows
        sheet.dataFile = path;
    }
    if (sheet.dataFile.isEmpty() || tracks == 0)
        return std::nullopt;
    return sheet;
}

QByteArray CueSheetNaming(const QByteArray& text, const QByteArray& dataName)
{
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines) {
        if (fileArgument(line).isEmpty())
            continue;
        const bool carriageReturn = line.endsWith('\r');
        line = "FILE \"" + dataName + "\" BINARY";
        if (carriageReturn)
            line += '\r';
    }
    return lines.join('\n');
}
