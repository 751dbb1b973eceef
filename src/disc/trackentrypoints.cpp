/*
 * Resolves the path to a disc source and a file on it, then has findFile fetch that file's entry
 * points.
 */
#include "disc/trackentrypoints.h"
#include "disc/videocddisc.h"

#include <sys/stat.h>

QList<std::uint32_t> TrackEntryPoints(const QByteArray& path)
{
    DiscError error = DiscError::None;
    std::optional<DiscName> name;
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) {
        // stat fails on a disc track's name, as its source is no folder.
        name = SplitDiscName(path);
    } else if (!S_ISREG(st.st_mode)) {
        return {};
    } else if (IsDiscImageName(path)) {
        const std::unique_ptr<VideoCdDisc> disc = VideoCdDisc::open(path, &error);
        if (!disc || disc->tracks().isEmpty())
            return {};
        // The reader runs twice for an image: open lists the tracks, findFile below fetches the
        // entries.
        name = DiscName{path, disc->tracks().first().path};
    } else {
        name = MountedDiscName(path);
    }
    if (!name)
        return {};
    const std::optional<DiscFile> file = VideoCdDisc::findFile(name->source, name->path, &error, 8000, true);
    return file ? file->entries : QList<std::uint32_t>();
}
