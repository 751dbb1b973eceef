#include "main/model/mlsfile.h"

#include "platform/exception.h"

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
    explicit LineSplitter(QList<QByteArray>& lines) : m_lines(lines) {}

    // Returns false once a byte 0 has ended the text.
    bool feed(const char* p, qsizetype n) {
        const char* end = p + n;
        const char* nul = static_cast<const char*>(memchr(p, 0, size_t(n)));
        if (nul)
            end = nul;
        if (m_skipLF && p != end && *p == '\n')
            ++p;
        m_skipLF = false;
        while (p != end) {
            const char* e = p;
            while (e != end && *e != '\r' && *e != '\n')
                ++e;
            if (e == end) {
                m_partial.append(p, end - p);
                m_hasPartial = true;
                break;
            }
            if (m_hasPartial) {
                m_partial.append(p, e - p);
                m_lines.push_back(std::move(m_partial));
                m_partial = QByteArray();
                m_hasPartial = false;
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
        if (m_hasPartial)
            m_lines.push_back(std::move(m_partial));
        m_partial = QByteArray();
        m_hasPartial = false;
    }

private:
    QList<QByteArray>& m_lines;
    QByteArray m_partial;
    bool m_hasPartial = false;
    bool m_skipLF = false;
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

[[noreturn]] void fail(const char* what, const QByteArray& fileName) {
    throw Exception(std::string(what) + " " + fileName.toStdString());
}

bool writeAll(int fd, const QByteArray& data) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Where the content really goes: a link is kept and its target replaced.
QByteArray saveTarget(const QByteArray& fileName) {
    struct stat st;
    if (lstat(fileName.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(fileName.constData(), nullptr)) {
            QByteArray target(real);
            std::free(real);
            return target;
        }
    }
    return fileName;
}

}  // namespace

bool ReadMovieListFile(const QByteArray& fileName, QList<QByteArray>& lines) {
    if (fileName.contains('\0'))
        return false;
    Fd f;
    // Non-blocking so that a pipe or device with the name cannot hang us
    // before the regular-file check.
    f.fd = ::open(fileName.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st;
    if (f.fd < 0 || fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Read piece by piece into one small buffer: the lines are the only
    // copy of a large file that is ever held.
    const qsizetype had = lines.size();
    std::unique_ptr<char[]> buffer(new char[size_t(MovieListReadChunk)]);
    LineSplitter splitter(lines);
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
    if (fileName.isEmpty() || fileName.contains('\0'))
        fail("Cannot create file", fileName);
    const QByteArray target = saveTarget(fileName);

    struct stat old;
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && (S_ISDIR(old.st_mode) || access(target.constData(), W_OK) != 0))
        fail("Cannot create file", fileName);

    QByteArray temp = target + ".XXXXXX";
    Fd f;
    f.fd = mkostemp(temp.data(), O_CLOEXEC);
    if (f.fd < 0)
        fail("Cannot create file", fileName);
    bool committed = false;
    struct Cleanup {
        const QByteArray& temp;
        bool& committed;
        ~Cleanup() {
            if (!committed)
                ::unlink(temp.constData());
        }
    } cleanup{temp, committed};

    // mkostemp makes the file private; give it the rights the old file had,
    // or those a newly created file would get.
    mode_t mode;
    if (exists) {
        mode = old.st_mode & 07777;
        if (fchown(f.fd, old.st_uid, old.st_gid) != 0) {
            // Only root can give the file away; others keep their own.
        }
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (fchmod(f.fd, mode) != 0)
        fail("Cannot create file", fileName);

    if (!writeAll(f.fd, MovieListText(lines)) || fsync(f.fd) != 0)
        fail("Cannot write file", fileName);
    const int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0)
        fail("Cannot write file", fileName);
    if (::rename(temp.constData(), target.constData()) != 0)
        fail("Cannot create file", fileName);
    committed = true;
}
