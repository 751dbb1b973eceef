/*
 * Feeds a text file to a LineSplitter chunk by chunk, turning UTF-16 input into UTF-8 on the way.
 * The first read asks for two bytes, enough to recognise a byte-order mark, and the decoder chosen
 * then serves the whole file. Reading goes on until the file ends, the splitter wants no more or
 * stop says so.
 */
#include "model/textfilelines.h"

#include "model/mlsfile.h"
#include "platform/safefile.h"

#include <QStringDecoder>

#include <cerrno>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// Reads until the buffer holds at least `want` bytes or the file ends.
qsizetype readAtLeast(int fd, char* buffer, qsizetype capacity, qsizetype want)
{
    qsizetype have = 0;
    // One read may bring less than asked for, so it is repeated: with want 2, a first read of 1
    // byte is followed by another at buffer + 1. A one-byte file gives 1, an empty one 0.
    while (have < want) {
        const ssize_t n = ::read(fd, buffer + have, size_t(capacity - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        have += n;
    }
    return have;
}

} // namespace

bool ReadTextFileLines(const QByteArray& fileName, const LineSplitter::Sink& sink, const std::function<bool()>& stop)
{
    ScopedFd f;
    f.fd = OpenRegularFile(fileName);
    if (f.fd < 0)
        return false;
    const qsizetype chunk = MovieListReadChunk;
    std::unique_ptr<char[]> buffer(new char[size_t(chunk)]);
    LineSplitter splitter(sink);
    // The first two bytes tell a UTF-16 file by its mark.
    qsizetype n = readAtLeast(f.fd, buffer.get(), chunk, 2);
    if (n < 0)
        return false;
    std::optional<QStringDecoder> utf16;
    if (n >= 2 && uchar(buffer[0]) == 0xFF && uchar(buffer[1]) == 0xFE)
        utf16.emplace(QStringConverter::Utf16LE);
    else if (n >= 2 && uchar(buffer[0]) == 0xFE && uchar(buffer[1]) == 0xFF)
        utf16.emplace(QStringConverter::Utf16BE);
    for (;;) {
        if (n == 0)
            break;
        bool more;
        if (utf16) {
            // The decoder keeps a character split between two pieces.
            const QByteArray text = QString((*utf16)(QByteArrayView(buffer.get(), n))).toUtf8();
            more = splitter.feed(text.constData(), text.size());
        } else {
            more = splitter.feed(buffer.get(), n);
        }
        if (!more || (stop && stop()))
            break;
        n = readAtLeast(f.fd, buffer.get(), chunk, 1);
        if (n < 0)
            return false;
    }
    // Reached after an early stop too, but not after a failed read.
    splitter.finish();
    return true;
}
