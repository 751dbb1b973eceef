#include "model/plsfile.h"

#include "model/textfilelines.h"

#include <algorithm>
#include <tuple>

namespace {

// Values are kept in pieces of this many bytes (or one of their own).
constexpr qsizetype pieceBytes = qsizetype(1) << 20;

// The number after a key's name ("File12" for "file"), or -1.
qint64 keyNumber(QByteArrayView key, const char* name)
{
    const qsizetype n = qsizetype(strlen(name));
    if (key.size() <= n || qstrnicmp(key.data(), name, size_t(n)) != 0)
        return -1;
    // Numbers of up to 18 digits keep their order in 64 bits.
    if (key.size() - n > 18)
        return -1;
    qint64 number = 0;
    for (qsizetype i = n; i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9')
            return -1;
        number = number * 10 + (key[i] - '0');
    }
    return number;
}

} // namespace

void PlsReader::line(const QByteArray& raw)
{
    const qsizetype eq = raw.indexOf('=');
    if (eq <= 0)
        return;
    const QByteArrayView key = QByteArrayView(raw).first(eq).trimmed();
    qint64 number = keyNumber(key, "file");
    const bool isTitle = number < 0;
    if (isTitle)
        number = keyNumber(key, "title");
    if (number < 0)
        return;
    // A location that names no file is kept as none, a title as much as
    // is shown: a line may be megabytes long.
    QByteArrayView value = QByteArrayView(raw).sliced(eq + 1).trimmed();
    if (!isTitle && value.size() > PlaylistLocationBytes)
        value = {};
    if (isTitle && value.size() > PlaylistTitleBytes + 4)
        value = value.first(PlaylistTitleBytes + 4);
    if (m_pieces.empty() || m_pieces.back().size() + value.size() > m_pieces.back().capacity()) {
        m_pieces.emplace_back();
        m_pieces.back().reserve(std::max(pieceBytes, value.size()));
        m_uses.push_back(0);
    }
    QByteArray& piece = m_pieces.back();
    m_values.push_back({number, quint32(m_pieces.size() - 1), quint32(piece.size()), qint32(value.size()), isTitle});
    piece.append(value);
    ++m_uses.back();
}

QByteArray PlsReader::take(const Value& value)
{
    QByteArray& piece = m_pieces[value.piece];
    const QByteArray text = piece.mid(value.offset, value.size);
    if (--m_uses[value.piece] == 0)
        piece = QByteArray();
    return text;
}

void PlsReader::finish(PlaylistLines& out)
{
    // By number, the file before the title, each in the order given (which
    // is the order of the text they were kept in): sorted in place.
    std::sort(m_values.begin(), m_values.end(), [](const Value& a, const Value& b) {
        return std::tie(a.number, a.isTitle, a.piece, a.offset) < std::tie(b.number, b.isTitle, b.piece, b.offset);
    });
    for (size_t i = 0; i < m_values.size() && !out.cancelled();) {
        const size_t first = i;
        const qint64 number = m_values[i].number;
        const Value* file = nullptr;
        const Value* title = nullptr;
        for (; i < m_values.size() && m_values[i].number == number; ++i)
            (m_values[i].isTitle ? title : file) = &m_values[i];
        // Every value is taken, so that its piece can go.
        PlaylistEntry entry;
        if (file)
            entry.location = take(*file);
        if (title)
            entry.title = take(*title);
        for (size_t j = first; j < i; ++j)
            if (&m_values[j] != file && &m_values[j] != title)
                take(m_values[j]);
        // A title without its file is no entry.
        if (file)
            out.add(entry);
    }
    m_values.clear();
    m_pieces.clear();
    m_uses.clear();
}

bool ReadPlsFile(const QByteArray& fileName, PlaylistLines& out)
{
    PlsReader reader;
    if (!ReadTextFileLines(
            fileName, [&](const QByteArray& line) { reader.line(line); }, [&] { return out.cancelled(); }))
        return false;
    reader.finish(out);
    return true;
}
