/*
 * Packs a list of byte fields into one comma-separated line and unpacks it again. Joining quotes
 * the fields that would otherwise be cut apart; reading goes through FieldScanner, which the split
 * functions and CommaTextField step with next() until atEnd(). Blanks separate fields as commas
 * do, so "a b,c" reads as three fields.
 */
#include "main/model/commatext.h"

#include <cstring>

namespace {

inline bool isBlank(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 0x20;
}

// Overwrites out in place, keeping its buffer when it is large enough.
inline void assignBytes(QByteArray& out, const char* p, qsizetype n) {
    out.resize(n);
    if (n)
        memcpy(out.data(), p, n);
}

// True for the bytes at which a bare field would end, and for a quote, which at the front would
// start a quoted field.
inline bool needsQuotes(const QByteArray& field) {
    for (char c : field) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || c == '"' || c == ',')
            return true;
    }
    return false;
}

// Walks the fields of a line. Each step leaves [begin, end) on the raw text
// of one field; quoted fields are decoded only when asked for.
class FieldScanner {
public:
    // The text ends at the first byte 0 or at the array's size, whichever comes first. The scanner
    // keeps pointers into line, which must outlive it unchanged.
    explicit FieldScanner(const QByteArray& line)
        : m_p(line.constData()), m_end(line.constData() + qstrnlen(line.constData(), line.size())) {
        skipBlanks();
    }

    bool atEnd() const { return m_p == m_end; }

    // Reads one field; when out is given, stores its text there.
    void next(QByteArray* out) {
        // Needs atEnd() to be false. On a comma readBare takes nothing and the comma is skipped
        // below, so "a,,b" gives an empty middle field and the scan still moves on.
        if (*m_p == '"')
            readQuoted(out);
        else
            readBare(out);
        skipBlanks();
        // A comma at the very end opens no further field: "a," reads as one field.
        if (m_p != m_end && *m_p == ',') {
            ++m_p;
            skipBlanks();
        }
    }

private:
    void skipBlanks() {
        while (m_p != m_end && isBlank(*m_p))
            ++m_p;
    }

    void readBare(QByteArray* out) {
        const char* start = m_p;
        while (m_p != m_end && static_cast<unsigned char>(*m_p) > 0x20 && *m_p != ',')
            ++m_p;
        if (out)
            assignBytes(*out, start, m_p - start);
    }

    void readQuoted(QByteArray* out) {
        const char* start = ++m_p;
        const char* stop = nullptr;  // closing quote
        bool doubled = false;
        while (m_p != m_end) {
            if (*m_p == '"') {
                if (m_p + 1 != m_end && m_p[1] == '"') {
                    doubled = true;
                    m_p += 2;
                    continue;
                }
                stop = m_p++;
                break;
            }
            ++m_p;
        }
        if (!out)
            return;
        // Without a closing quote the field loses the line's last character.
        if (!stop)
            stop = (m_end > start) ? m_end - 1 : start;
        if (!doubled) {
            assignBytes(*out, start, stop - start);
            return;
        }
        out->resize(stop - start);
        char* d = out->data();
        // One quote of a pair is kept: a""b becomes a"b, and the buffer, sized for the raw text,
        // is cut from 4 bytes to 3.
        for (const char* s = start; s < stop; ++s) {
            *d++ = *s;
            if (*s == '"' && s + 1 < stop && s[1] == '"')
                ++s;
        }
        out->truncate(d - out->constData());
    }

    const char* m_p;
    const char* m_end;
};

}  // namespace

QByteArray JoinCommaText(const QList<QByteArray>& fields) {
    // An empty line would split into no fields, so a single empty field needs its quotes.
    if (fields.size() == 1 && fields.front().isEmpty())
        return QByteArrayLiteral("\"\"");
    qsizetype size = fields.isEmpty() ? 0 : fields.size() - 1;
    for (const QByteArray& f : fields)
        size += f.size() + 2;
    QByteArray line;
    line.reserve(size);
    bool first = true;
    for (const QByteArray& f : fields) {
        if (!first)
            line += ',';
        first = false;
        if (!needsQuotes(f)) {
            line += f;
            continue;
        }
        line += '"';
        qsizetype from = 0;
        // Each pass copies up to and including a quote, then adds its double; the text after the
        // last quote follows the loop.
        for (qsizetype q = f.indexOf('"'); q >= 0; q = f.indexOf('"', from)) {
            line.append(f.constData() + from, q + 1 - from);
            line += '"';
            from = q + 1;
        }
        line.append(f.constData() + from, f.size() - from);
        line += '"';
    }
    return line;
}

void SplitCommaText(const QByteArray& line, QList<QByteArray>& fields) {
    // Reuse the list's storage: this runs for every field written.
    qsizetype n = 0;
    FieldScanner scan(line);
    while (!scan.atEnd()) {
        if (n == fields.size())
            fields.emplace_back();
        scan.next(&fields[n]);
        ++n;
    }
    fields.resize(n);
}

QList<QByteArray> SplitCommaText(const QByteArray& line) {
    QList<QByteArray> fields;
    SplitCommaText(line, fields);
    return fields;
}

// Steps over earlier fields without decoding them. A negative index or one past the last field
// gives an empty result, just as an empty field does.
QByteArray CommaTextField(const QByteArray& line, int index) {
    if (index < 0)
        return {};
    FieldScanner scan(line);
    for (int i = 0; !scan.atEnd(); ++i) {
        if (i == index) {
            QByteArray field;
            scan.next(&field);
            return field;
        }
        scan.next(nullptr);
    }
    return {};
}
