#include "model/mlsfile.h"

#include "model/linesplitter.h"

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

// The lines as the file gives them, or as take makes them.
LineSplitter::Sink keeper(QList<QByteArray>& lines, const MovieListLineTaker* take) {
    if (take)
        return [&lines, take](const QByteArray& line) { lines.push_back((*take)(line)); };
    return [&lines](const QByteArray& line) { lines.emplace_back(line.constData(), line.size()); };
}

}  // namespace

void ParseMovieListText(const QByteArray& data, QList<QByteArray>& lines) {
    LineSplitter splitter(keeper(lines, nullptr));
    splitter.feed(data.constData(), data.size());
    splitter.finish();
}

namespace {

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
    ScopedFd f;
    // A pipe or device with the name must not hang us or be read.
    f.fd = OpenRegularFile(fileName);
    if (f.fd < 0)
        return false;
    // Read piece by piece into one small buffer: the lines are the only
    // copy of a large file that is ever held.
    const qsizetype had = lines.size();
    std::unique_ptr<char[]> buffer(new char[size_t(MovieListReadChunk)]);
    LineSplitter splitter(keeper(lines, take));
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

void CheckListLines(const QByteArray& fileName, const QList<QByteArray>& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].contains('\r') || lines[i].contains('\n') || lines[i].contains('\0'))
            fail("Cannot write file", fileName,
                 ("entry " + std::to_string(i + 1) + " holds a line break, which a list line cannot keep").c_str());
}

void ReplaceListFile(const QByteArray& fileName, const QByteArray& text) {
    int reason = 0;
    switch (ReplaceFileContent(fileName, text, &reason)) {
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

void WriteMovieListFile(const QByteArray& fileName, const QList<QByteArray>& lines) {
    // Every line must read back as written; nothing is touched otherwise.
    CheckListLines(fileName, lines);
    ReplaceListFile(fileName, MovieListText(lines));
}
