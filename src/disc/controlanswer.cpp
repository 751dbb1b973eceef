/*
 * Turns a disc's playback control into lines of text and back, with the parser as the strict
 * mirror of the writer. WriteControlLines puts out the start line, then segments, entries and
 * lists. ParseControlLines walks the lines in that same order, splits them into keys with keysOf
 * and hands list lines to parseList, whose helpers return nullopt at the first flaw. One nullopt
 * rejects the whole control, and only a complete one reaches IsSoundControl. The two halves share
 * no state, so a change to the format has to be made in both.
 */
#include "disc/controlanswer.h"

#include <QHash>

#include <limits>

namespace {
constexpr qsizetype maxPathBytes = 255;

// None of these characters is a space, comma, equals sign or line end, on which the text is split,
// so a path of them can stand in a line unescaped.
bool isPlain(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.'
        || c == '_' || c == '-';
}

// Takes an absolute path without a .. folder. As the path must begin with a slash, a .. part can
// only follow one, so looking for it between two slashes and at the end finds each case: /a/../b
// and /a/.. are refused, /a..b passes.
bool isPlainPath(const QByteArray& path)
{
    if (path.isEmpty() || path.size() > maxPathBytes || !path.startsWith('/') || path.contains("/../")
        || path.endsWith("/.."))
        return false;
    for (char c : path)
        if (!isPlain(c))
            return false;
    return true;
}

QByteArray refText(const DiscListRef& ref)
{
    if (ref.list == DiscListRef::none)
        return "-";
    if (ref.list == DiscListRef::invalid)
        return "!";
    return QByteArray::number(ref.list);
}

QByteArray itemText(const DiscItemRef& item)
{
    switch (item.kind) {
    case DiscItemRef::Track:
        return 't' + QByteArray::number(item.number);
    case DiscItemRef::Entry:
        return 'e' + QByteArray::number(item.number);
    case DiscItemRef::Segment:
        return 's' + QByteArray::number(item.number);
    case DiscItemRef::None:
    case DiscItemRef::Invalid:
        break;
    }
    return "!";
}

QByteArray waitText(int seconds)
{
    return seconds == waitForever ? QByteArray("forever") : QByteArray::number(seconds);
}

// Decimal digits, as the writer writes them, within max.
std::optional<std::uint32_t> number(const QByteArray& text, std::uint32_t max)
{
    // Ten digits are enough for 4294967295, the largest 32-bit number, and keep the sum below far
    // from the end of 64 bits. 0 passes, 00 and 07 do not.
    if (text.isEmpty() || text.size() > 10 || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + std::uint64_t(c - '0');
    }
    if (value > max)
        return std::nullopt;
    return std::uint32_t(value);
}

std::optional<DiscListRef> refOf(const QByteArray& text)
{
    if (text == "-")
        return DiscListRef{};
    if (text == "!")
        return DiscListRef{DiscListRef::invalid};
    // The bound is the most lists a control may have, not how many this one has: a reference may
    // point to a later line, so whether its list exists can't be told yet.
    const std::optional<std::uint32_t> n = number(text, std::uint32_t(maxDiscLists));
    if (!n || *n == 0)
        return std::nullopt;
    return DiscListRef{int(*n)};
}

// Splits an item into its letter and number: t12 becomes track 12. A letter alone, a number of 0
// and a number above 65535 are refused, while ! is a valid text and gives an Invalid item.
std::optional<DiscItemRef> itemOf(const QByteArray& text)
{
    if (text == "!")
        return DiscItemRef{DiscItemRef::Invalid, 0};
    if (text.size() < 2)
        return std::nullopt;
    DiscItemRef item;
    switch (text[0]) {
    case 't':
        item.kind = DiscItemRef::Track;
        break;
    case 'e':
        item.kind = DiscItemRef::Entry;
        break;
    case 's':
        item.kind = DiscItemRef::Segment;
        break;
    default:
        return std::nullopt;
    }
    const std::optional<std::uint32_t> n = number(text.mid(1), std::numeric_limits<std::uint16_t>::max());
    if (!n || *n == 0)
        return std::nullopt;
    item.number = std::uint16_t(*n);
    return item;
}

std::optional<int> waitOf(const QByteArray& text)
{
    if (text == "forever")
        return waitForever;
    const std::optional<std::uint32_t> n = number(text, maxWaitSeconds);
    if (!n)
        return std::nullopt;
    return int(*n);
}

template <class T, class F>
std::optional<QList<T>> listOf(const QByteArray& text, qsizetype most, F each)
{
    // An empty text splits into one empty part, which the functions passed as each refuse, so
    // items= with nothing after it is an error; the writer leaves the key out instead.
    const QList<QByteArray> parts = text.split(',');
    if (parts.size() > most)
        return std::nullopt;
    QList<T> out;
    for (const QByteArray& p : parts) {
        const std::optional<T> v = each(p);
        if (!v)
            return std::nullopt;
        out.append(*v);
    }
    return out;
}

// The keys of a line after its first word, each once, all of them known.
std::optional<QHash<QByteArray, QByteArray>> keysOf(const QByteArray& line, std::initializer_list<const char*> known)
{
    QHash<QByteArray, QByteArray> keys;
    // Each single space splits, so a doubled or trailing one makes an empty field, which has no
    // equals sign and fails the line.
    const QList<QByteArray> fields = line.split(' ');
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const qsizetype equals = fields[i].indexOf('=');
        if (equals <= 0)
            return std::nullopt;
        const QByteArray key = fields[i].left(equals);
        bool listed = false;
        for (const char* k : known)
            listed = listed || key == k;
        if (!listed || keys.contains(key))
            return std::nullopt;
        keys.insert(key, fields[i].mid(equals + 1));
    }
    return keys;
}

std::optional<DiscList> parseList(const QByteArray& line)
{
    const auto keys = keysOf(line, {"kind", "id", "previous", "next", "return", "items", "wait", "item", "base",
                                    "choices", "loops", "delayed", "timeout"});
    if (!keys || !keys->contains("kind") || !keys->contains("id"))
        return std::nullopt;
    const QByteArray kind = keys->value("kind");
    DiscList l;
    const std::optional<std::uint32_t> id = number(keys->value("id"), 0x7FFF);
    if (!id)
        return std::nullopt;
    l.id = std::uint16_t(*id);
    // Which keys each kind has, all of them required but its items.
    QList<QByteArray> required{"kind", "id"};
    // keysOf is given the keys of all kinds together, so a play line with base= gets past it.
    // These two lists narrow that to the kind at hand: a missing required key, or one in neither
    // list, fails the line.
    QList<QByteArray> optional;
    if (kind == "play") {
        l.kind = DiscList::Play;
        required += {"previous", "next", "return", "wait"};
        optional = {"items"};
    } else if (kind == "select") {
        l.kind = DiscList::Selection;
        required += {"previous", "next", "return", "base", "loops", "delayed", "timeout", "wait"};
        optional = {"item", "choices"};
    } else if (kind == "end") {
        l.kind = DiscList::End;
    } else {
        return std::nullopt;
    }
    for (const QByteArray& k : required)
        if (!keys->contains(k))
            return std::nullopt;
    for (auto it = keys->cbegin(); it != keys->cend(); ++it)
        if (!required.contains(it.key()) && !optional.contains(it.key()))
            return std::nullopt;
    if (l.kind == DiscList::End)
        return l;
    const auto previous = refOf(keys->value("previous"));
    const auto next = refOf(keys->value("next"));
    const auto back = refOf(keys->value("return"));
    const auto wait = waitOf(keys->value("wait"));
    if (!previous || !next || !back || !wait)
        return std::nullopt;
    l.previous = *previous;
    l.next = *next;
    l.back = *back;
    if (l.kind == DiscList::Play) {
        // The one key wait fills a different field for each kind: waitSeconds here, timeoutSeconds
        // for a selection.
        l.waitSeconds = *wait;
        if (keys->contains("items")) {
            const auto items = listOf<DiscItemRef>(keys->value("items"), maxListItems, itemOf);
            if (!items)
                return std::nullopt;
            l.items = *items;
        }
        return l;
    }
    l.timeoutSeconds = *wait;
    const auto timeout = refOf(keys->value("timeout"));
    const auto base = number(keys->value("base"), maxChoiceNumber);
    const auto loops = number(keys->value("loops"), 127);
    const auto delayed = number(keys->value("delayed"), 1);
    if (!timeout || !base || !loops || !delayed)
        return std::nullopt;
    l.timeout = *timeout;
    l.base = int(*base);
    l.loops = int(*loops);
    l.delayed = *delayed == 1;
    if (keys->contains("item")) {
        const auto item = itemOf(keys->value("item"));
        if (!item)
            return std::nullopt;
        // A selection has at most one item, so its value goes to itemOf whole and a comma in it is
        // refused.
        l.items = {*item};
    }
    if (keys->contains("choices")) {
        const auto choices = listOf<DiscListRef>(keys->value("choices"), maxChoiceNumber, refOf);
        if (!choices)
            return std::nullopt;
        l.choices = *choices;
    }
    return l;
}
} // namespace

// Paths go out as they are, so they must already be plain: one with a space in it would yield a
// line that ParseControlLines refuses.
QByteArray WriteControlLines(const DiscControl& control)
{
    QByteArray text = "control start=" + QByteArray::number(control.start) + '\n';
    for (const DiscSegment& s : control.segments)
        text += "segment number=" + QByteArray::number(s.number) + " path=" + s.path
            + " picture=" + (s.still ? "still" : "motion") + '\n';
    for (const DiscEntryPlace& e : control.entries)
        text += "entry number=" + QByteArray::number(e.number) + " track=" + QByteArray::number(e.track)
            + " ms=" + QByteArray::number(e.ms) + '\n';
    // The place in control.lists is the number that references use, and it is not written. The
    // lists must therefore go out in their order; the id is a separate value.
    for (const DiscList& l : control.lists) {
        text += "list kind=";
        text += l.kind == DiscList::Play ? "play" : l.kind == DiscList::Selection ? "select" : "end";
        text += " id=" + QByteArray::number(l.id);
        if (l.kind != DiscList::End)
            text += " previous=" + refText(l.previous) + " next=" + refText(l.next) + " return=" + refText(l.back);
        if (l.kind == DiscList::Play) {
            QList<QByteArray> items;
            for (const DiscItemRef& i : l.items)
                items.append(itemText(i));
            if (!items.isEmpty())
                text += " items=" + items.join(',');
            text += " wait=" + waitText(l.waitSeconds);
        } else if (l.kind == DiscList::Selection) {
            if (!l.items.isEmpty())
                text += " item=" + itemText(l.items.first());
            text += " base=" + QByteArray::number(l.base);
            QList<QByteArray> choices;
            for (const DiscListRef& c : l.choices)
                choices.append(refText(c));
            if (!choices.isEmpty())
                text += " choices=" + choices.join(',');
            text += " loops=" + QByteArray::number(l.loops) + " delayed=" + (l.delayed ? "1" : "0")
                + " timeout=" + refText(l.timeout) + " wait=" + waitText(l.timeoutSeconds);
        }
        text += '\n';
    }
    return text;
}

// The space after each word belongs to the test, so that a longer word beginning alike does not
// count. ParseDiscAnswer uses this to find where the file lines end.
bool IsControlLine(const QByteArray& line)
{
    return line.startsWith("control ") || line.startsWith("segment ") || line.startsWith("entry ")
        || line.startsWith("list ");
}

std::optional<DiscControl> ParseControlLines(const QList<QByteArray>& lines, qsizetype trackCount)
{
    if (lines.isEmpty() || !lines.first().startsWith("control "))
        return std::nullopt;
    DiscControl control;
    const auto head = keysOf(lines.first(), {"start"});
    if (!head || !head->contains("start"))
        return std::nullopt;
    const std::optional<std::uint32_t> start = number(head->value("start"), std::uint32_t(maxDiscLists));
    if (!start)
        return std::nullopt;
    control.start = int(*start);
    // Segments, then entries, then lists.
    int stage = 0;
    // stage is 0 while segments may come, 1 from the first entry and 2 from the first list. It
    // never goes back, so a segment after an entry, or either of them after a list, falls to the
    // last branch and is refused. A control without segments or entries passes this loop.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.startsWith("segment ") && stage == 0) {
            const auto keys = keysOf(line, {"number", "path", "picture"});
            // keysOf lets each of the three known keys in once, so a count of three means that
            // none is missing.
            if (!keys || keys->size() != 3 || control.segments.size() >= maxDiscSegments)
                return std::nullopt;
            const auto n = number(keys->value("number"), maxDiscSegments);
            const QByteArray picture = keys->value("picture");
            if (!n || !isPlainPath(keys->value("path")) || (picture != "still" && picture != "motion"))
                return std::nullopt;
            control.segments.append({std::uint16_t(*n), keys->value("path"), picture == "still"});
        } else if (line.startsWith("entry ") && stage <= 1) {
            stage = 1;
            const auto keys = keysOf(line, {"number", "track", "ms"});
            if (!keys || keys->size() != 3 || control.entries.size() >= 500)
                return std::nullopt;
            const auto n = number(keys->value("number"), 500);
            const auto track = number(keys->value("track"), 0xFFFF);
            const auto ms = number(keys->value("ms"), std::numeric_limits<std::uint32_t>::max());
            if (!n || !track || !ms)
                return std::nullopt;
            control.entries.append({std::uint16_t(*n), std::uint16_t(*track), *ms});
        } else if (line.startsWith("list ")) {
            stage = 2;
            if (control.lists.size() >= maxDiscLists)
                return std::nullopt;
            const std::optional<DiscList> list = parseList(line);
            if (!list)
                return std::nullopt;
            control.lists.append(*list);
        } else {
            return std::nullopt;
        }
    }
    // Only now are all segments, entries and lists known, so this check has to wait for the last
    // line. trackCount stands in for the tracks, which these lines don't carry.
    if (!IsSoundControl(control, trackCount))
        return std::nullopt;
    return control;
}
