/*
 * Reads and edits ini-style text while keeping the lines an edit does not touch as they were.
 * fromBytes splits the bytes into lines grouped by section, section 0 holding what comes before
 * the first header, and builds two kinds of index: folded section name to position, and within a
 * section folded key to line number. Lookups go through these indexes and parse the found line
 * again, so an edit that moves sections or lines must keep them right. The free functions load the
 * file anew for each call, and the writing ones save the whole text back.
 */
#include "platform/profilefile.h"

#include "platform/safefile.h"

#include <cstring>
#include <sys/stat.h>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// Points into a line's bytes without owning them, so it must not outlive the line or be used after
// the line's text changes; bytes() makes a copy.
struct Span {
    const char* begin = nullptr;
    const char* end = nullptr;
    bool empty() const { return begin == end; }
    QByteArray bytes() const { return QByteArray(begin, end - begin); }
};

Span trimmed(Span s)
{
    while (s.begin < s.end && isBlank(*s.begin))
        ++s.begin;
    while (s.end > s.begin && isBlank(s.end[-1]))
        --s.end;
    return s;
}

QByteArray fold(const QByteArray& name)
{
    return name.toLower();
}

QByteArray foldedName(const QByteArray& name)
{
    return fold(trimmed(Span{name.constData(), name.constData() + name.size()}).bytes());
}

enum class Kind { Blank, Ignored, Header, Entry };

struct Parsed {
    Kind kind = Kind::Blank;
    Span name;    // section or key name, trimmed
    Span value;   // entry value, trimmed
    int valueStart = 0;   // offset in the line where the value begins
};

Parsed parseLine(const QByteArray& line, bool first)
{
    Parsed p;
    const char* begin = line.constData();
    const char* end = begin + line.size();
    // A zero byte ends the text as the platform's string functions see it.
    if (const void* zero = std::memchr(begin, '\0', size_t(end - begin)))
        end = static_cast<const char*>(zero);
    // The UTF-8 byte order mark is skipped only at the start of the file; left in place it would
    // hide a '[' or ';' on the first line.
    if (first && end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0)
        begin += 3;
    Span s = trimmed(Span{begin, end});
    if (s.empty())
        return p;
    if (*s.begin == ';') {
        p.kind = Kind::Ignored;
        return p;
    }
    if (*s.begin == '[') {
        // Text after the first ']' is ignored. A header without one does not open a section: the
        // line stays in the current section as an ignored one.
        const void* close = std::memchr(s.begin + 1, ']', size_t(s.end - s.begin - 1));
        if (!close) {
            p.kind = Kind::Ignored;
            return p;
        }
        p.kind = Kind::Header;
        p.name = trimmed(Span{s.begin + 1, static_cast<const char*>(close)});
        return p;
    }
    const void* eq = std::memchr(s.begin, '=', size_t(s.end - s.begin));
    if (!eq) {
        p.kind = Kind::Ignored;
        return p;
    }
    const char* e = static_cast<const char*>(eq);
    p.name = trimmed(Span{s.begin, e});
    if (p.name.empty()) {
        p.kind = Kind::Ignored;
        return p;
    }
    p.kind = Kind::Entry;
    p.value = trimmed(Span{e + 1, s.end});
    // Counted from the start of the whole line, not of the trimmed part, so writeString can keep
    // everything before the value. For "  k = v" it is 6.
    p.valueStart = int(p.value.begin - line.constData());
    return p;
}

QByteArray unquoted(QByteArray v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.front() == v.back())
        v = v.mid(1, v.size() - 2);
    if (v.size() > Profile::MaxValueLength)
        v.truncate(Profile::MaxValueLength);
    return v;
}

// A value that would lose its blanks or its enclosing quotes when read back
// is written inside one more pair of quotes, which the reading removes.
QByteArray encodedValue(const QByteArray& v)
{
    if (v.isEmpty())
        return v;
    const bool quoted = v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.front() == v.back();
    // The value "a", quotes included, is stored as ""a""; without the extra pair it would come
    // back as a bare a.
    if (quoted || isBlank(v.front()) || isBlank(v.back()))
        return '"' + v + '"';
    return v;
}

bool hasLineBreakOrZero(const QByteArray& s)
{
    return s.contains('\n') || s.contains('\r') || s.contains('\0');
}

} // namespace

ProfileDocument::ProfileDocument()
    : newline_("\n")
{
    // Section 0 exists even in an empty document, so sections_.last() is usable from the start and
    // sections opened by a header begin at 1.
    sections_.append(Section{});
}

ProfileDocument ProfileDocument::fromBytes(const QByteArray& bytes)
{
    ProfileDocument doc;
    bool newlineSeen = false;
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    bool first = true;
    while (p < end) {
        const char* q = p;
        while (q < end && *q != '\n' && *q != '\r')
            ++q;
        Line line{QByteArray(p, q - p), QByteArray()};
        if (q < end) {
            if (*q == '\r' && q + 1 < end && q[1] == '\n')
                line.end = QByteArrayLiteral("\r\n");
            else
                line.end = QByteArray(1, *q);
            if (!newlineSeen) {
                doc.newline_ = line.end;
                newlineSeen = true;
            }
            q += line.end.size();
        }
        const Parsed parsed = parseLine(line.text, first);
        first = false;
        if (parsed.kind == Kind::Header) {
            Section s;
            s.folded = fold(parsed.name.bytes());
            doc.sections_.append(std::move(s));
        }
        doc.sections_.last().lines.append(std::move(line));
        p = q;
    }
    for (int i = 1; i < doc.sections_.size(); ++i)
        indexSection(doc.sections_[i]);
    doc.rebuildSectionIndex();
    return doc;
}

// Entries before the first section belong to no section and are never indexed.
void ProfileDocument::indexSection(Section& section)
{
    section.keys.clear();
    for (int i = 1; i < section.lines.size(); ++i) {
        const Parsed p = parseLine(section.lines[i].text, false);
        if (p.kind == Kind::Entry) {
            const QByteArray key = fold(p.name.bytes());
            if (!section.keys.contains(key))
                section.keys.insert(key, i);
        }
    }
}

void ProfileDocument::rebuildSectionIndex()
{
    firstSection_.clear();
    for (int i = 1; i < sections_.size(); ++i) {
        const QByteArray& f = sections_[i].folded;
        // The first section of a name is the one found, as is the first of several equal keys
        // within it. A section with an empty name, such as "[]", is left out.
        if (!f.isEmpty() && !firstSection_.contains(f))
            firstSection_.insert(f, i);
    }
}

const ProfileDocument::Section* ProfileDocument::findSection(const QByteArray& name) const
{
    const auto it = firstSection_.constFind(foldedName(name));
    return it == firstSection_.constEnd() ? nullptr : &sections_[*it];
}

ProfileDocument ProfileDocument::read(const QByteArray& path)
{
    ProfileDocument doc;
    readForUpdate(path, doc);
    return doc;
}

bool ProfileDocument::readForUpdate(const QByteArray& path, ProfileDocument& document)
{
    document = ProfileDocument();
    if (path.isEmpty())
        return false;
    QByteArray bytes;
    switch (ReadRegularFile(path, Profile::MaxFileBytes, bytes)) {
    case ReadResult::Ok:
        document = fromBytes(bytes);
        return true;
    case ReadResult::Missing: {
        // A dangling link is a file that cannot be read, not a missing one.
        struct stat st;
        // lstat does not follow links: it fails when nothing bears the name, and then true with an
        // empty document lets a write start from nothing.
        return lstat(path.constData(), &st) != 0;
    }
    default:
        return false;
    }
}

QByteArray ProfileDocument::toBytes() const
{
    qsizetype size = 0;
    for (const Section& s : sections_)
        for (const Line& l : s.lines)
            size += l.text.size() + l.end.size();
    QByteArray out;
    out.reserve(size);
    for (const Section& s : sections_)
        for (const Line& l : s.lines) {
            out += l.text;
            out += l.end;
        }
    return out;
}

bool ProfileDocument::save(const QByteArray& path, int* reason) const
{
    return ReplaceFileContent(path, toBytes(), reason) == ReplaceResult::Ok;
}

QByteArray ProfileDocument::readString(const QByteArray& section, const QByteArray& key,
                                       const QByteArray& fallback) const
{
    const Section* s = findSection(section);
    if (!s)
        return fallback;
    const auto it = s->keys.constFind(foldedName(key));
    if (it == s->keys.constEnd())
        return fallback;
    // An indexed entry comes after a header, so it cannot be the file's first line, and no byte
    // order mark needs skipping.
    const Parsed p = parseLine(s->lines[*it].text, false);
    return unquoted(p.value.bytes());
}

bool ProfileDocument::hasKey(const QByteArray& section, const QByteArray& key) const
{
    const Section* s = findSection(section);
    return s && s->keys.contains(foldedName(key));
}

QList<QByteArray> ProfileDocument::readKeyNames(const QByteArray& section) const
{
    QList<QByteArray> names;
    const Section* s = findSection(section);
    if (!s)
        return names;
    // Counts the names as a list of zero-ended strings closed by one more zero: ab and c need 1 +
    // 3 + 2 = 6 bytes. The first name that does not fit ends the list.
    int used = 1;   // the zero that ends the list
    for (int i = 1; i < s->lines.size(); ++i) {
        const Parsed p = parseLine(s->lines[i].text, false);
        if (p.kind != Kind::Entry)
            continue;
        const QByteArray name = p.name.bytes();
        if (s->keys.value(fold(name), -1) != i)
            continue;   // a later duplicate
        if (used + name.size() + 1 > Profile::KeyNamesBufferSize)
            break;
        used += int(name.size()) + 1;
        names.append(name);
    }
    return names;
}

bool ProfileDocument::writeString(const QByteArray& section, const QByteArray& key, const QByteArray& value)
{
    const QByteArray sectionName = trimmed(Span{section.constData(), section.constData() + section.size()}).bytes();
    const QByteArray keyName = trimmed(Span{key.constData(), key.constData() + key.size()}).bytes();
    // Refuses names that would not read back as written: a ']' would end the header early, a '='
    // would cut the key short, and a leading '[' or ';' would make the line something other than
    // an entry.
    if (sectionName.isEmpty() || hasLineBreakOrZero(sectionName) || sectionName.contains(']'))
        return false;
    if (keyName.isEmpty() || hasLineBreakOrZero(keyName) || keyName.contains('=') || keyName.front() == '['
        || keyName.front() == ';')
        return false;
    if (hasLineBreakOrZero(value))
        return false;

    const QByteArray folded = fold(sectionName);
    auto sit = firstSection_.constFind(folded);
    if (sit == firstSection_.constEnd()) {
        Line* last = nullptr;
        for (int i = int(sections_.size()) - 1; i >= 0 && !last; --i)
            if (!sections_[i].lines.isEmpty())
                last = &sections_[i].lines.last();
        if (last && last->end.isEmpty())
            last->end = newline_;
        Section s;
        s.folded = folded;
        // One empty line separates the new section from the text before it, unless that text
        // already ends in a blank line or there is none.
        if (last && !trimmed(Span{last->text.constData(), last->text.constData() + last->text.size()}).empty())
            sections_.last().lines.append(Line{QByteArray(), newline_});
        s.lines.append(Line{'[' + sectionName + ']', newline_});
        sections_.append(std::move(s));
        firstSection_.insert(folded, int(sections_.size()) - 1);
        sit = firstSection_.constFind(folded);
    }
    Section& s = sections_[*sit];
    const QByteArray foldedKey = fold(keyName);
    const QByteArray text = encodedValue(value);
    const auto kit = s.keys.constFind(foldedKey);
    if (kit != s.keys.constEnd()) {
        Line& line = s.lines[*kit];
        const Parsed p = parseLine(line.text, false);
        // Keeps the key's spelling and the spacing around '=': "Key = old" becomes "Key = new".
        // What followed the old value, such as trailing blanks, is dropped.
        line.text = line.text.left(p.valueStart) + text;
        return true;
    }
    // After the last line that is not blank, so the section's spacing stays.
    int at = int(s.lines.size());
    // Only blank lines lie from at onward, so the insertion moves no indexed entry and the stored
    // line numbers stay valid. Stopping at 1 keeps the header in front.
    while (at > 1 && parseLine(s.lines[at - 1].text, false).kind == Kind::Blank)
        --at;
    if (s.lines[at - 1].end.isEmpty())
        s.lines[at - 1].end = newline_;
    s.lines.insert(at, Line{keyName + '=' + text, newline_});
    s.keys.insert(foldedKey, at);
    return true;
}

void ProfileDocument::eraseSection(const QByteArray& section)
{
    const QByteArray folded = foldedName(section);
    if (folded.isEmpty() || !firstSection_.contains(folded))
        return;
    // All sections of the name go, or a later duplicate would come to light once the first is
    // gone. Walking backwards keeps the positions still to be visited valid, and section 0 is
    // never removed.
    for (int i = int(sections_.size()) - 1; i >= 1; --i)
        if (sections_[i].folded == folded)
            sections_.removeAt(i);
    rebuildSectionIndex();
}

QByteArray ReadProfileString(const QByteArray& path, const QByteArray& section, const QByteArray& key,
                             const QByteArray& fallback)
{
    return ProfileDocument::read(path).readString(section, key, fallback);
}

QList<QByteArray> ReadProfileKeyNames(const QByteArray& path, const QByteArray& section)
{
    return ProfileDocument::read(path).readKeyNames(section);
}

bool WriteProfileString(const QByteArray& path, const QByteArray& section, const QByteArray& key,
                        const QByteArray& value)
{
    ProfileDocument doc;
    // The order matters: when an existing file cannot be read or a name is refused, save is not
    // reached and the file keeps its contents.
    return ProfileDocument::readForUpdate(path, doc) && doc.writeString(section, key, value) && doc.save(path);
}

bool EraseProfileSection(const QByteArray& path, const QByteArray& section)
{
    ProfileDocument doc;
    if (!ProfileDocument::readForUpdate(path, doc))
        return false;
    doc.eraseSection(section);
    return doc.save(path);
}
