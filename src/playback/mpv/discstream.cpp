#include "playback/mpv/discstream.h"

#include <mpv/client.h>
#include <mpv/stream_cb.h>

#include <atomic>
#include <cstring>
#include <sys/stat.h>

namespace {
// The protocol is registered on one engine only and opens only the stream
// that engine's device was given: no other name reaches the disc.
constexpr const char* protocol = "merlodisc";
constexpr const char* streamUri = "merlodisc://track";
// The engine reopens a stream it already checked: a drive is not waited for again.
constexpr int reopenWaitMs = 2000;

struct Cookie {
    explicit Cookie(std::unique_ptr<VideoCdDisc> disc, DiscFile file)
        : reader(std::move(disc), std::move(file))
    {
    }
    DiscFileReader reader;
    std::atomic<bool> cancelled{false};
};

// The engine calls these on a thread of its own, from C: an exception
// (out of memory, say) must not leave them, or it ends the whole player.
// It fails the one call instead, as a read error of the disc would.
template <typename Result, typename Call>
Result withoutExceptions(Result failed, Call call) noexcept
{
    try {
        return call();
    } catch (...) {
        return failed;
    }
}

int64_t readStream(void* cookie, char* buffer, uint64_t n)
{
    auto* c = static_cast<Cookie*>(cookie);
    if (c->cancelled)
        return -1;
    return withoutExceptions(int64_t(-1), [c, buffer, n] { return c->reader.read(buffer, n); });
}

int64_t seekStream(void* cookie, int64_t offset)
{
    auto* c = static_cast<Cookie*>(cookie);
    const bool moved = offset >= 0 && !c->cancelled
        && withoutExceptions(false, [c, offset] { return c->reader.seek(std::uint64_t(offset)); });
    return moved ? offset : int64_t(MPV_ERROR_GENERIC);
}

int64_t sizeStream(void* cookie)
{
    return int64_t(static_cast<Cookie*>(cookie)->reader.size());
}

void closeStream(void* cookie)
{
    delete static_cast<Cookie*>(cookie);
}

void cancelStream(void* cookie)
{
    // Also a read the drive holds: the engine's reading thread must not wait
    // for a drive that has stopped answering, or the engine could never end.
    auto* c = static_cast<Cookie*>(cookie);
    c->cancelled = true;
    c->reader.cancel();
}

// A file on a mounted disc in an optical drive, stored in sectors that the
// file system cuts short: read from the drive instead.
std::optional<DiscFile> mountedDiscFile(const QByteArray& path, QByteArray* device)
{
    const std::optional<DiscName> name = MountedDiscName(path);
    if (!name)
        return std::nullopt;
    DiscError error = DiscError::None;
    *device = name->source;
    return VideoCdDisc::findFile(name->source, name->path, &error);
}
} // namespace

MCIERROR mciErrorOf(DiscError error)
{
    switch (error) {
    case DiscError::None:
        return 0;
    case DiscError::NotFound:
        return MCIERR_FILE_NOT_FOUND;
    case DiscError::BadDataFile:
        return MCIERR_DISC_DATA_FILE;
    case DiscError::BadImage:
        return MCIERR_DISC_IMAGE;
    case DiscError::NoDisc:
        return MCIERR_NO_DISC;
    case DiscError::NotReady:
        return MCIERR_DEVICE_TIMEOUT;
    case DiscError::NotVideoCD:
        return MCIERR_NOT_VIDEO_CD;
    case DiscError::ReadFailed:
        return MCIERR_FILE_READ;
    }
    return MCIERR_FILE_READ;
}

DiscStream::DiscStream(QByteArray source, DiscFile file)
    : m_source(std::move(source))
    , m_file(std::move(file))
{
}

std::unique_ptr<DiscStream> DiscStream::forElement(const QByteArray& path, MCIERROR* error)
{
    *error = 0;
    struct stat st {};
    if (::stat(path.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return nullptr;
        if (IsDiscImageName(path)) {
            // An image named by itself plays its first track.
            DiscError e = DiscError::None;
            auto disc = VideoCdDisc::open(path, &e);
            if (!disc || disc->tracks().isEmpty()) {
                *error = mciErrorOf(e == DiscError::None ? DiscError::NotVideoCD : e);
                return nullptr;
            }
            return std::unique_ptr<DiscStream>(new DiscStream(path, disc->tracks().first()));
        }
        QByteArray device;
        const std::optional<DiscFile> file = mountedDiscFile(path, &device);
        // Anything else is read through the file system, as any file is.
        if (!file || !file->form2)
            return nullptr;
        return std::unique_ptr<DiscStream>(new DiscStream(device, *file));
    }
    const std::optional<DiscName> name = SplitDiscName(path);
    if (!name)
        return nullptr;
    DiscError e = DiscError::None;
    const std::optional<DiscFile> file = VideoCdDisc::findFile(name->source, name->path, &e);
    if (!file) {
        *error = mciErrorOf(e == DiscError::None ? DiscError::NotFound : e);
        return nullptr;
    }
    return std::unique_ptr<DiscStream>(new DiscStream(name->source, *file));
}

QByteArray DiscStream::uri() const
{
    return streamUri;
}

bool DiscStream::attach(mpv_handle* mpv)
{
    return mpv_stream_cb_add_ro(mpv, protocol, this, [](void* self, char* uri, mpv_stream_cb_info* info) {
               return withoutExceptions(int(MPV_ERROR_LOADING_FAILED), [=] { return openStream(self, uri, info); });
           }) >= 0;
}

int DiscStream::openStream(void* self, char* uri, void* infoPointer)
{
    auto* stream = static_cast<DiscStream*>(self);
    if (!uri || std::strcmp(uri, streamUri) != 0)
        return MPV_ERROR_LOADING_FAILED;
    DiscError error = DiscError::None;
    auto disc = VideoCdDisc::openForReading(stream->m_source, &error, reopenWaitMs);
    if (!disc)
        return MPV_ERROR_LOADING_FAILED;
    auto* info = static_cast<mpv_stream_cb_info*>(infoPointer);
    info->cookie = new Cookie(std::move(disc), stream->m_file);
    info->read_fn = readStream;
    info->seek_fn = seekStream;
    info->size_fn = sizeStream;
    info->close_fn = closeStream;
    info->cancel_fn = cancelStream;
    return 0;
}
