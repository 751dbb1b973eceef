#include "disc/entrypointlookup.h"

#include "disc/trackentrypoints.h"
#include "disc/videocddisc.h"

#include <QHash>
#include <QMutex>

#include <optional>
#include <thread>
#include <tuple>

#include <sys/stat.h>

namespace {
// Which file a path's disc is: the same stamp, the same disc.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};
    bool operator==(const FileStamp& o) const
    {
        return std::tie(device, inode, size, modified.tv_sec, modified.tv_nsec)
            == std::tie(o.device, o.inode, o.size, o.modified.tv_sec, o.modified.tv_nsec);
    }
};

std::optional<FileStamp> regularFileStamp(const QByteArray& path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// The file a movie's disc is held in: the movie's own file (a mounted
// disc's, or an image named by itself) or the image a track name points
// into. None for a drive's tracks.
std::optional<FileStamp> discFileStamp(const QByteArray& path)
{
    if (const std::optional<FileStamp> own = regularFileStamp(path))
        return own;
    if (const std::optional<DiscName> name = SplitDiscName(path))
        return regularFileStamp(name->source);
    return std::nullopt;
}

struct Known {
    FileStamp stamp;
    QList<std::uint32_t> entries;
};
} // namespace

// What the reading threads share with the lookup: the request that is
// wanted, the answers kept, and the lookup for as long as it lives.
struct EntryPointLookup::Channel {
    QMutex mutex;
    EntryPointLookup* target = nullptr;
    quint64 wanted = 0;
    QHash<QByteArray, Known> known;
    Reader reader;

    bool wants(quint64 generation)
    {
        QMutexLocker lock(&mutex);
        return target && wanted == generation;
    }
};

EntryPointLookup::EntryPointLookup(QObject* parent, Reader reader)
    : QObject(parent), channel_(std::make_shared<Channel>())
{
    channel_->target = this;
    channel_->reader = reader ? std::move(reader) : Reader(TrackEntryPoints);
}

EntryPointLookup::~EntryPointLookup()
{
    QMutexLocker lock(&channel_->mutex);
    channel_->target = nullptr;
}

void EntryPointLookup::request(const QByteArray& path)
{
    const quint64 generation = ++generation_;
    {
        QMutexLocker lock(&channel_->mutex);
        channel_->wanted = generation;
    }
    // Not waited for: a drive that hangs keeps only its own thread, until
    // the disc reader's own time limit ends it.
    std::thread([channel = channel_, generation, path] {
        if (!channel->wants(generation))
            return;
        const std::optional<FileStamp> stamp = discFileStamp(path);
        std::optional<QList<std::uint32_t>> entries;
        {
            QMutexLocker lock(&channel->mutex);
            const auto it = channel->known.constFind(path);
            if (stamp && it != channel->known.constEnd() && it->stamp == *stamp)
                entries = it->entries;
        }
        if (!entries) {
            entries = channel->reader(path);
            if (stamp) {
                QMutexLocker lock(&channel->mutex);
                channel->known.insert(path, Known{*stamp, *entries});
            }
        }
        // Posted under the lock: the lookup cannot go away meanwhile, and
        // what is posted to it goes with it.
        QMutexLocker lock(&channel->mutex);
        if (!channel->target || channel->wanted != generation)
            return;
        EntryPointLookup* target = channel->target;
        QMetaObject::invokeMethod(
            target, [target, generation, path, found = *entries] { target->deliver(generation, path, found); },
            Qt::QueuedConnection);
    }).detach();
}

void EntryPointLookup::cancel()
{
    const quint64 generation = ++generation_;
    QMutexLocker lock(&channel_->mutex);
    channel_->wanted = generation;
}

void EntryPointLookup::deliver(quint64 generation, const QByteArray& path, const QList<std::uint32_t>& entries)
{
    if (generation == generation_)
        emit found(path, entries);
}
