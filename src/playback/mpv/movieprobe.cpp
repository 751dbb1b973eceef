#include "playback/mpv/movieprobe.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QDeadlineTimer>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
// A movie shows itself in its first kilobytes; a few files need more (a
// stream joined in the middle), never more than the larger step here.
constexpr qsizetype firstStep = 256 * 1024;
constexpr qsizetype lastStep = 2 * 1024 * 1024;

// Reads up to size bytes from the start; false when the file cannot be read.
bool readHead(int fd, QByteArray& buffer, qsizetype size)
{
    qsizetype have = buffer.size();
    buffer.resize(size);
    while (have < size) {
        const ssize_t n = ::pread(fd, buffer.data() + have, size_t(size - have), have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        have += n;
    }
    buffer.resize(have);
    return true;
}

// The format the head most looks like and how sure that is (0 to 100).
const AVInputFormat* guess(const QByteArray& path, const QByteArray& head, int* score)
{
    // The probe functions may read this far past the data: zeros, as they expect.
    QByteArray padded = head;
    padded.append(QByteArray(AVPROBE_PADDING_SIZE, '\0'));
    AVProbeData probe{};
    probe.filename = path.constData();
    probe.buf = reinterpret_cast<unsigned char*>(padded.data());
    probe.buf_size = int(head.size());
    *score = 0;
    return av_probe_input_format3(&probe, 1, score);
}
} // namespace

MovieProbe probeMovieFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return {};
    QByteArray head;
    MovieProbe result;
    for (qsizetype step : {firstStep, lastStep}) {
        if (!readHead(fd, head, step))
            break;
        int score = 0;
        const AVInputFormat* format = guess(path, head, &score);
        // The score the engine itself asks for before it takes a format for sure.
        if (format && score > AVPROBE_SCORE_RETRY) {
            result = {MovieProbe::Movie, QByteArray(format->name)};
            break;
        }
        result.verdict = MovieProbe::NoMovie;
        if (head.size() < step)
            break; // the whole file has been looked at
    }
    ::close(fd);
    return result;
}

bool movieTellsItsLength(const QByteArray& path, const QByteArray& format, int budgetMs)
{
    const AVInputFormat* input = av_find_input_format(format.constData());
    AVFormatContext* context = avformat_alloc_context();
    if (!input || !context) {
        avformat_free_context(context);
        return false;
    }
    QDeadlineTimer deadline(budgetMs);
    context->interrupt_callback.callback = [](void* timer) {
        return static_cast<QDeadlineTimer*>(timer)->hasExpired() ? 1 : 0;
    };
    context->interrupt_callback.opaque = &deadline;
    // On failure the context has been freed.
    if (avformat_open_input(&context, path.constData(), input, nullptr) < 0)
        return false;
    const bool told = avformat_find_stream_info(context, nullptr) >= 0 && !deadline.hasExpired()
                   && context->duration != AV_NOPTS_VALUE && context->duration > 0
                   && context->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE;
    avformat_close_input(&context);
    return told;
}
