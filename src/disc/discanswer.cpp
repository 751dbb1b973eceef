/*
 * Carries the disc reader's result as text: WriteDiscAnswer writes it and ParseDiscAnswer rebuilds
 * it. An answer is a heading, then either one error line or the file lines with an optional
 * playback control, then the line "end". Parsing goes from the frame inwards: first the heading
 * and last line, then each file line through parseFile, and last the control lines, which go to
 * ParseControlLines with the count of files. A failure in any of these steps gives nullopt, not a
 * partial answer.
 */
#include "disc/discanswer.h"
#include "disc/controlanswer.h"

#include <array>
#include <limits>
#include <utility>

namespace {
constexpr const char* heading = "merlodisc-disc 1";

// Read in both directions, so a name changed here changes what is written and what is understood
// together. An error not listed is written as read-failed.
constexpr std::array<std::pair<DiscError, const char*>, 4> errorNames{{
    {DiscError::NotFound, "not-found"},
    {DiscError::BadImage, "bad-image"},
    {DiscError::NotVideoCD, "not-video-cd"},
    {DiscError::ReadFailed, "read-failed"},
}};

// The percent sign is not among them, so one in a name is itself escaped, as %25, and decodePath
// can take each percent sign for the start of an escape.
bool isPlain(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.'
        || c == '_' || c == '-';
}

QByteArray encodePath(const QByteArray& path)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (char c : path) {
        if (isPlain(c)) {
            out += c;
        } else {
            // Goes through unsigned char because a byte above 127 may be negative in a plain char
            // and would index outside hex. Byte 0xE9 gives 14 and 9, written %E9.
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<QByteArray> decodePath(const QByteArray& text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isPlain(c)) {
            out += c;
            continue;
        }
        // Both digits must lie within the text: %4 at its end is refused.
        if (c != '%' || i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += char(high * 16 + low);
        i += 2;
    }
    // Tested after decoding, since a zero byte can only arrive as %00.
    if (!out.startsWith('/') || out.contains('\0'))
        return std::nullopt;
    return out;
}

// Decimal digits only, written as the writer writes them (no sign, no
// leading zero), within max.
std::optional<std::uint64_t> number(const QByteArray& text, std::uint64_t max)
{
    if (text.isEmpty() || text.size() > 20 || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const std::uint64_t digit = std::uint64_t(c - '0');
        if (value > (max - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Times strictly ascending, as many as a disc may list.
bool parseEntries(const QByteArray& value, QList<std::uint32_t>& into)
{
    const QList<QByteArray> times = value.split(',');
    if (times.size() > maxDiscEntryTimes)
        return false;
    for (const QByteArray& t : times) {
        const std::optional<std::uint64_t> ms = number(t, std::numeric_limits<std::uint32_t>::max());
        // into holds the times read so far, so its last one is the bar: 1000,1000 fails just as
        // 1000,900 does.
        if (!ms || (!into.isEmpty() && *ms <= into.last()))
            return false;
        into.append(std::uint32_t(*ms));
    }
    return true;
}

std::optional<DiscFile> parseFile(const QByteArray& line)
{
    constexpr std::uint64_t max32 = std::numeric_limits<std::uint32_t>::max();
    constexpr std::uint64_t max64 = std::numeric_limits<std::uint64_t>::max();
    DiscFile file;
    // Each key once; the last two only together.
    bool path = false, lsn = false, sectors = false, form2 = false, size = false, offset = false, stride = false,
         entries = false;
    const QList<QByteArray> fields = line.split(' ');
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const QByteArray& field = fields[i];
        const qsizetype equals = field.indexOf('=');
        if (equals <= 0)
            return std::nullopt;
        const QByteArray key = field.left(equals);
        const QByteArray value = field.mid(equals + 1);
        // Shared by the numeric keys: fails on a key seen before or a value that number refuses,
        // and otherwise marks the key and stores the value in the field's own type.
        auto take = [&](bool& seen, std::uint64_t max, auto& into) {
            const std::optional<std::uint64_t> n = number(value, max);
            if (seen || !n)
                return false;
            seen = true;
            into = static_cast<std::remove_reference_t<decltype(into)>>(*n);
            return true;
        };
        // Stays false for a key that matches no branch, so an unknown key fails the line.
        bool ok = false;
        if (key == "path") {
            const std::optional<QByteArray> decoded = decodePath(value);
            ok = !path && decoded;
            path = true;
            if (ok)
                file.path = *decoded;
        } else if (key == "lsn") {
            ok = take(lsn, max32, file.lsn);
        } else if (key == "sectors") {
            ok = take(sectors, max32, file.sectors);
        } else if (key == "form2") {
            std::uint32_t flag = 0;
            ok = take(form2, 1, flag);
            file.form2 = flag == 1;
        } else if (key == "size") {
            ok = take(size, max64, file.size);
        } else if (key == "offset") {
            ok = take(offset, max64, file.offset);
        } else if (key == "stride") {
            ok = take(stride, max32, file.stride);
        } else if (key == "entries") {
            // The test of entries comes first, so that a second list isn't appended to the first.
            ok = !entries && parseEntries(value, file.entries);
            entries = true;
        }
        if (!ok)
            return std::nullopt;
    }
    // entries is the one key that may be missing alone; unequal flags mean an offset without its
    // stride or the reverse.
    if (!path || !lsn || !sectors || !form2 || !size || offset != stride)
        return std::nullopt;
    // The figures must agree with each other, and with what a disc can be.
    if (std::uint64_t(file.lsn) + file.sectors > maxDiscSectors
        || file.size > std::uint64_t(file.sectors) * file.bytesPerSector())
        return std::nullopt;
    // A stride below the bytes of one sector would make neighbouring sectors overlap in the image.
    if (stride && (file.stride < file.bytesPerSector() || file.stride > maxImageStride))
        return std::nullopt;
    return file;
}
} // namespace

QByteArray WriteDiscAnswer(const DiscAnswer& answer)
{
    QByteArray text = QByteArray(heading) + '\n';
    // An error answer carries nothing else: files and control are left out even when set.
    if (answer.error != DiscError::None) {
        const char* name = "read-failed";
        for (const auto& [error, errorName] : errorNames)
            if (error == answer.error)
                name = errorName;
        return text + "error " + name + "\nend\n";
    }
    for (const DiscFile& f : answer.files) {
        text += "file path=" + encodePath(f.path) + " lsn=" + QByteArray::number(f.lsn)
            + " sectors=" + QByteArray::number(f.sectors) + " form2=" + (f.form2 ? "1" : "0")
            + " size=" + QByteArray::number(f.size);
        if (f.stride)
            text += " offset=" + QByteArray::number(f.offset) + " stride=" + QByteArray::number(f.stride);
        if (!f.entries.isEmpty()) {
            QList<QByteArray> times;
            for (std::uint32_t ms : f.entries)
                times.append(QByteArray::number(ms));
            text += " entries=" + times.join(',');
        }
        text += '\n';
    }
    if (answer.control)
        text += WriteControlLines(*answer.control);
    return text + "end\n";
}

std::optional<DiscAnswer> ParseDiscAnswer(const QByteArray& text)
{
    // A text cut off in the middle of a line is refused here, one cut off between lines by the
    // test for the last line below.
    if (text.size() > maxDiscAnswerBytes || !text.endsWith('\n'))
        return std::nullopt;
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast(); // after the last line end
    if (lines.size() < 2 || lines.first() != heading || lines.last() != "end")
        return std::nullopt;
    DiscAnswer answer;
    // The lines between heading and end are numbers 1 to body. With a body of 0 the answer is
    // valid and has no files.
    const qsizetype body = lines.size() - 2;
    if (body == 1 && lines[1].startsWith("error ")) {
        for (const auto& [error, name] : errorNames)
            if (lines[1] == QByteArray("error ") + name)
                answer.error = error;
        if (answer.error == DiscError::None)
            return std::nullopt;
        return answer;
    }
    qsizetype i = 1;
    for (; i <= body && !IsControlLine(lines[i]); ++i) {
        if (!lines[i].startsWith("file ") || answer.files.size() >= maxDiscAnswerFiles)
            return std::nullopt;
        const std::optional<DiscFile> file = parseFile(lines[i]);
        if (!file)
            return std::nullopt;
        answer.files.append(*file);
    }
    // The playback control follows the files it names.
    if (i <= body) {
        // Takes the rest except the last line. With a heading, two files, two control lines and
        // end, body is 4 and i is 3, so mid(3, 2) holds just the control lines.
        answer.control = ParseControlLines(lines.mid(i, body - i + 1), answer.files.size());
        if (!answer.control)
            return std::nullopt;
    }
    return answer;
}
