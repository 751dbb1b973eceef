#include "model/plsfile.h"

#include "model/textfilelines.h"

#include <algorithm>
#include <limits>

namespace {

// The number after a key's name ("File12" for "file"), or -1.
qint64 keyNumber(const QByteArray& key, const char* name)
{
    const qsizetype n = qsizetype(strlen(name));
    if (key.size() <= n || qstrnicmp(key.constData(), name, size_t(n)) != 0)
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
    const QByteArray key = raw.left(eq).trimmed();
    qint64 number = keyNumber(key, "file");
    const bool isTitle = number < 0;
    if (isTitle)
        number = keyNumber(key, "title");
    if (number < 0)
        return;
    const QByteArray value = raw.mid(eq + 1).trimmed();
    if (value.size() > std::numeric_limits<qint32>::max())
        return;
    m_values.push_back({number, m_text.size(), qint32(value.size()), isTitle});
    m_text += value;
}

void PlsReader::finish(PlaylistLines& out)
{
    // By number, the file before the title, each in the order given.
    std::stable_sort(m_values.begin(), m_values.end(), [](const Value& a, const Value& b) {
        return a.number != b.number ? a.number < b.number : !a.isTitle && b.isTitle;
    });
    for (size_t i = 0; i < m_values.size() && !out.cancelled();) {
        const qint64 number = m_values[i].number;
        const Value* file = nullptr;
        const Value* title = nullptr;
        for (; i < m_values.size() && m_values[i].number == number; ++i)
            (m_values[i].isTitle ? title : file) = &m_values[i];
        // A title without its file is no entry.
        if (!file)
            continue;
        PlaylistEntry entry;
        entry.location = m_text.mid(file->offset, file->size);
        if (title)
            entry.title = m_text.mid(title->offset, title->size);
        out.add(entry);
    }
    m_values.clear();
    m_text.clear();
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
