#include "model/mlsfile.h"

#include "platform/exception.h"
#include "platform/safefile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

const qsizetype MovieListReadChunk = qsizetype(1) << 18;

namespace {

// Cuts text that arrives in pieces into lines; a line end or a CR LF pair
// may be split between two pieces.
class LineSplitter {
public:
    explicit LineSplitter(QList<QByteArray>& lines, const MovieListLineTaker* take = nullptr)
        : m_lines(lines), m_take(take) {}

    // Returns false once a byte 0 has ended the text.
    bool feed(const char* p, qsizetype n) {
        const char* end = p + n;
        const char* nul = static_cast<const char*>(memchr(p, 0, size_t(n)));
        if (nul)
            end = nul;
        if (m_bomPending) {
            // A UTF-8 byte-order mark before the first line (lists written
            // on Windows) is no part of it.
            while (p != end && m_bomSeen < 3 && *p == kBom[m_bomSeen]) {
                ++p;
                ++m_bomSeen;
            }
            if (m_bomSeen == 3)
                m_bomPending = false;
            else if (p != end)
                keepPartialBom();
        }
        if (m_skipLF && p != end && *p == '\n')
            ++p;
        m_skipLF = false;
        while (p != end) {
            // The line ends at the first CR or LF, whichever comes first.
            const char* lf = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
            const char* limit = lf ? lf : end;
            const char* cr = static_cast<const char*>(memchr(p, '\r', size_t(limit - p)));
            const char* e = cr ? cr : limit;
            if (e == end) {
                m_partial.append(p, end - p);
                m_hasPartial = true;
                break;
            }
            if (m_hasPartial) {
                m_partial.append(p, e - p);
                keep(std::move(m_partial));
                m_partial = QByteArray();
                m_hasPartial = false;
            } else if (m_take) {
                // A view of the piece: the taker copies what it keeps.
                m_lines.push_back((*m_take)(QByteArray::fromRawData(p, e - p)));
            } else {
                m_lines.emplace_back(p, e - p);
            }
            if (*e == '\r') {
                if (e + 1 != end && e[1] == '\n')
                    ++e;
                else if (e + 1 == end && !nul)
                    m_skipLF = true;  // the LF may open the next piece
            }
            p = e + 1;
        }
        return !nul;
    }

    // A last line without a line end still counts.
    void finish() {
        if (m_bomPending)
            keepPartialBom();
        if (m_hasPartial)
            keep(std::move(m_partial));
        m_partial = QByteArray();
        m_hasPartial = false;
    }

private:
    static constexpr char kBom[] = "\xEF\xBB\xBF";

    // The bytes taken for the start of a mark were text after all.
    void keepPartialBom() {
        if (m_bomSeen > 0) {
            m_partial.append(kBom, m_bomSeen);
            m_hasPartial = true;
        }
        m_bomPending = false;
    }

    void keep(QByteArray&& line) {
        if (m_take)
            m_lines.push_back((*m_take)(line));
        else
            m_lines.push_back(std::move(line));
    }

    QList<QByteArray>& m_lines;
    const MovieListLineTaker* m_take;
    QByteArray m_partial;
    bool m_hasPartial = false;
    bool m_skipLF = false;
    bool m_bomPending = true;
    int m_bomSeen = 0;
};

}  // namespace

void ParseMovieListText(const QByteArray& data, QList<QByteArray>& lines) {
    LineSplitter splitter(lines);
    splitter.feed(data.constData(), data.size());
    splitter.finish();
}

namespace {

// Closes the descriptor on every way out.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

[[noreturn]] void fail(const char* what, const QByteArray& fileName, const char* why = nullptr) {
    std::string text = std::string(what) + " " + fileName.toStdString();
    if (why)
        text += std::string(": ") + why;
    throw Exception(text);
}

// The system's own words for why a call failed (no space left, a read-only
// file system...), then what it means for a save, when that helps.
[[noreturn]] void failFor(int reason, const char* what, const QByteArray& fileName, const char* meaning = nullptr) {
    std::string why = SystemReason(reason).toStdString();
    if (meaning)
        why += why.empty() ? meaning : std::string(" (") + meaning + ")";
    fail(what, fileName, why.empty() ? nullptr : why.c_str());
}

}  // namespace

namespace {

bool readListFile(const QByteArray& fileName, QList<QByteArray>& lines, const MovieListLineTaker* take) {
    Fd f;
    // A pipe or device with the name must not hang us or be read.
    f.fd = OpenRegularFile(fileName);
    if (f.fd < 0)
        return false;
    // Read piece by piece into one small buffer: the lines are the only
    // copy of a large file that is ever held.
    const qsizetype had = lines.size();
    std::unique_ptr<char[]> buffer(new char[size_t(MovieListReadChunk)]);
    LineSplitter splitter(lines, take);
    for (;;) {
        const ssize_t n = ::read(f.fd, buffer.get(), size_t(MovieListReadChunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            lines.resize(had);
            return false;
        }
        if (n == 0 || !splitter.feed(buffer.get(), n))
            break;
    }
    splitter.finish();
    return true;
}

}  // namespace

bool ReadMovieListFile(const QByteArray& fileName, QList<QByteArray>& lines) {
    return readListFile(fileName, lines, nullptr);
}

bool ReadMovieListFile(const QByteArray& fileName, QList<QByteArray>& lines, const MovieListLineTaker& take) {
    return readListFile(fileName, lines, &take);
}

QByteArray MovieListText(const QList<QByteArray>& lines) {
    qsizetype size = 0;
    for (const QByteArray& line : lines)
        size += line.size() + 2;
    QByteArray text;
    text.reserve(size);
    for (const QByteArray& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void WriteMovieListFile(const QByteArray& fileName, const QList<QByteArray>& lines) {
    // Every line must read back as written; nothing is touched otherwise.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].contains('\r') || lines[i].contains('\n') || lines[i].contains('\0'))
            fail("Cannot write file", fileName,
                 ("entry " + std::to_string(i + 1) + " holds a line break, which a list line cannot keep").c_str());
    int reason = 0;
    switch (ReplaceFileContent(fileName, MovieListText(lines), &reason)) {
    case ReplaceResult::Ok:
        return;
    case ReplaceResult::LinkLoop:
        fail("Cannot create file", fileName, "it is a link that never reaches a file (a loop)");
    case ReplaceResult::ForeignLink:
        fail("Cannot create file", fileName,
             "it is another user's link in a folder that everyone may write to, and such a link is not followed");
    case ReplaceResult::FolderNotWritable:
        failFor(reason, "Cannot create file", fileName,
                "its folder cannot be written, and a list is saved by putting a new file in the old one's place");
    case ReplaceResult::CannotWrite:
        failFor(reason, "Cannot write file", fileName);
    default:
        failFor(reason, "Cannot create file", fileName);
    }
}
