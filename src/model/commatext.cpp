#include "model/commatext.h"

#include <QVarLengthArray>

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

// Walks the fields of a line. Each step leaves [begin, end) on the raw text
// of one field; quoted fields are decoded only when asked for.
class FieldScanner {
public:
    explicit FieldScanner(const QByteArray& line)
        : m_p(line.constData()), m_end(line.constData() + qstrnlen(line.constData(), line.size())) {
        skipBlanks();
    }

    bool atEnd() const { return m_p == m_end; }

    // Reads one field; when out is given, stores its text there.
    void next(QByteArray* out) {
        if (*m_p == '"')
            readQuoted(out);
        else
            readBare(out);
        skipBlanks();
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
    if (fields.size() == 1 && fields.front().isEmpty())
        return QByteArrayLiteral("\"\"");
    // Sized first, then written in place: this runs for every entry of a
    // list that is added. Per field: -1 when it goes bare, else the number
    // of quotes it holds.
    QVarLengthArray<qsizetype, 16> quotes(fields.size());
    qsizetype size = fields.isEmpty() ? 0 : fields.size() - 1;
    for (qsizetype k = 0; k < fields.size(); ++k) {
        const QByteArray& f = fields[k];
        // Sums without branches, which the compiler runs many bytes at a time.
        unsigned special = 0;
        qsizetype inner = 0;
        for (char c : f) {
            const auto u = static_cast<unsigned char>(c);
            special |= unsigned(u <= 0x20) | unsigned(c == ',');
            inner += c == '"';
        }
        const bool quoted = special != 0 || inner > 0;
        quotes[k] = quoted ? inner : -1;
        size += f.size() + (quoted ? 2 + inner : 0);
    }
    QByteArray line(size, Qt::Uninitialized);
    char* d = line.data();
    for (qsizetype k = 0; k < fields.size(); ++k) {
        const QByteArray& f = fields[k];
        if (k > 0)
            *d++ = ',';
        if (quotes[k] < 0) {
            if (!f.isEmpty())
                memcpy(d, f.constData(), size_t(f.size()));
            d += f.size();
            continue;
        }
        *d++ = '"';
        if (quotes[k] == 0) {
            memcpy(d, f.constData(), size_t(f.size()));
            d += f.size();
        } else {
            for (char c : f) {
                *d++ = c;
                if (c == '"')
                    *d++ = '"';
            }
        }
        *d++ = '"';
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
