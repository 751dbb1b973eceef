#include "disc/videocdsearch.h"

#include "platform/application.h"
#include "platform/backgroundjob.h"
#include "platform/options.h"
#include "disc/discmenus.h"
#include "platform/warnings.h"
#include "disc/drives.h"
#include "disc/videocddisc.h"

#include <QTimer>

#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <utility>

namespace {
// A drive that is spinning up is waited for this long during a search.
constexpr int driveWaitMs = 5000;

bool isRegularFile(const QByteArray& path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isFolder(const QByteArray& path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entries of a folder in the order the folder gives them.
QList<QByteArray> entriesOf(const QByteArray& folder)
{
    QList<QByteArray> names;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (dirent* entry = ::readdir(dir))
        names.append(QByteArray(entry->d_name));
    ::closedir(dir);
    return names;
}

// An entry of folder by name, the exact name first, then one that differs
// only in case (a disc may say MPEGAV or mpegav).
QByteArray entryNamed(const QByteArray& folder, const QByteArray& name)
{
    const QList<QByteArray> entries = entriesOf(folder);
    if (entries.contains(name))
        return name;
    for (const QByteArray& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return QByteArray();
}

// root + relative, each part matched as entryNamed does; empty when a part is missing.
QByteArray resolveOnDrive(const QByteArray& root, const QByteArray& relative)
{
    QByteArray path = root;
    for (const QByteArray& part : relative.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..")
            return QByteArray(); // the list lies on the disc, not above it
        const QByteArray found = entryNamed(path, part);
        if (found.isEmpty())
            return QByteArray();
        if (!path.endsWith('/'))
            path += '/';
        path += found;
    }
    return path;
}

// The devices mounted somewhere, as named in the table and as the files
// they lead to (/dev/cdrom, /dev/disk/by-label/... are links).
QList<QByteArray> mountedDevices(const QList<MountedDrive>& drives)
{
    QList<QByteArray> devices;
    for (const MountedDrive& d : drives) {
        devices.append(d.device);
        // Only device files can be optical drives: "proc", "tmpfs" and the like are no paths.
        if (!d.device.startsWith('/'))
            continue;
        if (char* real = ::realpath(d.device.constData(), nullptr)) {
            devices.append(QByteArray(real));
            std::free(real);
        }
    }
    return devices;
}

std::optional<VideoCDFound> scanDrive(const QByteArray& root, DriveType type, const QByteArray& list)
{
    if (type != DRIVE_CDROM)
        return std::nullopt;
    const QByteArray d = root.endsWith('/') ? root : root + '/';
    if (!list.isEmpty()) {
        const QByteArray path = resolveOnDrive(d, list);
        if (!path.isEmpty() && isRegularFile(path))
            return VideoCDFound{{path}, d};
    }
    // A Video CD's tracks, else a Super Video CD's.
    QList<QByteArray> names;
    for (const auto& [folderName, extension] : {std::pair{"mpegav", ".dat"}, std::pair{"mpeg2", ".mpg"}}) {
        const QByteArray found = entryNamed(d, folderName);
        if (found.isEmpty() || !isFolder(d + found))
            continue;
        const QByteArray folder = d + found + '/';
        for (const QByteArray& name : entriesOf(folder)) {
            // Hidden entries, folders and other non-regular files are left out.
            if (name.startsWith('.') || !name.toLower().endsWith(extension) || !isRegularFile(folder + name))
                continue;
            names.append(folder + name);
        }
        if (!names.isEmpty())
            break;
    }
    if (names.isEmpty())
        return std::nullopt;
    return VideoCDFound{names, QByteArray()};
}

// The menus of a disc whose tracks a search found on the drive mounted at
// root: the drive's own disc is read for them, its files named as the
// mounted file system names them.
void keepMountedMenus(const MountedDrive& drive, const VideoCDFound& found)
{
    if (!found.folder.isEmpty() || found.names.isEmpty())
        return;
    std::optional<DiscMenus> menus;
    if (drive.device.startsWith('/') && IsOpticalDeviceName(drive.device)) {
        DiscError error = DiscError::None;
        if (auto disc = VideoCdDisc::open(drive.device, &error, driveWaitMs))
            menus = MenusOfDisc(*disc, [&drive](const QByteArray& path) { return resolveOnDrive(drive.root, path); });
    }
    KeepDiscMenus(found.names.first(), menus);
}

std::optional<VideoCDFound> findVideoCDOrNone()
{
    try {
        return FindVideoCD();
    } catch (...) {
        WarnOfCaughtException("The Video CD search found nothing");
        return std::nullopt;
    }
}
} // namespace

QByteArray OwnDriveRoot()
{
    return DriveRootOf(Application::exeName());
}

std::optional<VideoCDFound> ScanVideoCDDrive(const QByteArray& root, const QByteArray& list)
{
    return scanDrive(root, GetDriveType(root), list);
}

std::optional<VideoCDFound> FindVideoCD()
{
    const QByteArray list = ReadVideoCDList();
    // The mounts table once for the whole search.
    const QList<MountedDrive> drives = MountedDrives();
    const QByteArray own = DriveRootOf(Application::exeName(), drives);
    for (const MountedDrive& d : drives) {
        if (d.root != own)
            continue;
        if (auto found = scanDrive(own, GetDriveType(own, drives), list)) {
            keepMountedMenus(d, *found);
            return found;
        }
    }
    for (const MountedDrive& d : drives) {
        if (d.root == own)
            continue;
        if (auto found = scanDrive(d.root, GetDriveType(d.root, drives), list)) {
            keepMountedMenus(d, *found);
            return found;
        }
    }
    // A Video CD is often not mounted at all: its tracks cannot be read
    // through a file system.
    const QList<QByteArray> optical = OpticalDrives();
    const QList<QByteArray> mounted = optical.isEmpty() ? QList<QByteArray>() : mountedDevices(drives);
    for (const QByteArray& device : optical) {
        if (mounted.contains(device))
            continue;
        DiscError error = DiscError::None;
        if (auto disc = VideoCdDisc::open(device, &error, driveWaitMs)) {
            const QList<QByteArray> names = disc->trackNames();
            KeepDiscMenus(names.value(0), MenusOfDisc(*disc, [&device](const QByteArray& path) { return device + path; }));
            return VideoCDFound{names, QByteArray()};
        }
    }
    return std::nullopt;
}

bool VideoCDAutoEnabled()
{
    return VideoCDAutoEnabled(GetDriveType(OwnDriveRoot()) == DRIVE_CDROM);
}

void FindVideoCDInBackground(QObject* receiver, int timeoutMs, std::function<void(std::optional<VideoCDFound>)> done)
{
    // done runs once, from whichever comes first: the answer or the time
    // limit, which also gives the search up; both go with the receiver.
    auto pending = std::make_shared<std::function<void(std::optional<VideoCDFound>)>>(std::move(done));
    auto finish = [pending](std::optional<VideoCDFound> found) {
        if (auto callback = std::exchange(*pending, nullptr))
            callback(std::move(found));
    };
    auto search = std::make_shared<BackgroundJob>(receiver);
    QTimer::singleShot(timeoutMs, receiver, [search, finish] {
        search->cancel();
        finish(std::nullopt);
    });
    // On a thread of its own, not waited for: a drive that hangs keeps only that thread.
    search->start(findVideoCDOrNone, finish);
}

std::optional<QList<QByteArray>> ExpandDiscImage(const QByteArray& name)
{
    if (!IsDiscImageName(name) || !isRegularFile(name))
        return std::nullopt;
    DiscError error = DiscError::None;
    auto disc = VideoCdDisc::open(name, &error);
    if (!disc)
        return std::nullopt; // kept as it is: playing it tells what is wrong
    const QList<QByteArray> names = disc->trackNames();
    KeepDiscMenus(names.value(0), MenusOfDisc(*disc, [&name](const QByteArray& path) { return name + path; }));
    return names;
}
