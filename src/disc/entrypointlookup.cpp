#include "disc/entrypointlookup.h"

#include "disc/trackentrypoints.h"
#include "disc/videocddisc.h"

#include <QHash>

#include <mutex>
#include <optional>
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

struct Answer {
    FileStamp stamp;
    QList<std::uint32_t> entries;
};
} // namespace

// The answers kept, by path.
struct EntryPointLookup::Known {
    std::mutex mutex;
    QHash<QByteArray, Answer> answers;
};

EntryPointLookup::EntryPointLookup(QObject* parent, Reader reader)
    : QObject(parent), known_(std::make_shared<Known>()), reader_(reader ? std::move(reader) : Reader(TrackEntryPoints))
{
}

EntryPointLookup::~EntryPointLookup() = default;

void EntryPointLookup::request(const QByteArray& path)
{
    auto work = [known = known_, reader = reader_, path](std::stop_token stop) {
        const std::optional<FileStamp> stamp = discFileStamp(path);
        {
            std::lock_guard lock(known->mutex);
            const auto it = known->answers.constFind(path);
            if (stamp && it != known->answers.constEnd() && it->stamp == *stamp)
                return it->entries;
        }
        const QList<std::uint32_t> entries = reader(path);
        // A read given up on the way answers nothing worth keeping.
        if (stamp && !stop.stop_requested()) {
            std::lock_guard lock(known->mutex);
            known->answers.insert(path, Answer{*stamp, entries});
        }
        return entries;
    };
    job_.start(std::move(work), [this, path](const QList<std::uint32_t>& entries) { emit found(path, entries); });
}

void EntryPointLookup::cancel()
{
    job_.cancel();
}
