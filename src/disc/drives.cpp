/*
 * Answers drive questions from two sources: the mounts table, read afresh by MountedDrives(), and
 * the entries of the device folder, scanned by OpticalDrives(). The overloads that take only a
 * root or a path read the table and pass it to their twins, which do the matching. Roots carry a
 * closing slash throughout, and both comparisons rest on that. The two override paths are shared
 * by the whole process, and an empty one selects the system's own place.
 */
#include "disc/drives.h"
#include "platform/sharedbytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Allocated once and never destroyed, so it stays usable while other static objects are torn down
// at exit.
SharedBytes& mountsOverride()
{
    static SharedBytes& path = *new SharedBytes;
    return path;
}

SharedBytes& devicesOverride()
{
    static SharedBytes& path = *new SharedBytes;
    return path;
}

QByteArray withSlash(QByteArray root)
{
    if (!root.endsWith('/'))
        root += '/';
    return root;
}

bool isCdFileSystem(const QByteArray& type)
{
    return type == "iso9660" || type == "udf";
}

// Up to limit bytes of a file named by its bytes; /proc files tell no size,
// so it is read until its end.
QByteArray readFile(const QByteArray& path, qsizetype limit)
{
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[16384];
    while (bytes.size() < limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal can interrupt the read before any byte arrives; that is neither an error nor
        // the end.
        if (n < 0 && errno == EINTR)
            continue;
        // An error ends the loop like the end of the file does, and the bytes read so far are
        // returned.
        if (n <= 0)
            break;
        bytes.append(buffer, std::min<qsizetype>(n, limit - bytes.size()));
    }
    ::close(fd);
    return bytes;
}

// The real path of an existing file; the path itself when it cannot be resolved.
QByteArray realPath(const QByteArray& path)
{
    // Given a null buffer, realpath allocates the result itself, so it has to be released with
    // free.
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return path;
    QByteArray result(resolved);
    std::free(resolved);
    return result;
}
} // namespace

QByteArray MountsFileName()
{
    const QByteArray path = mountsOverride().get();
    return path.isEmpty() ? QByteArray("/proc/self/mounts") : path;
}

void SetMountsFileName(const QByteArray& path)
{
    mountsOverride().set(path);
}

void SetDevicesFolder(const QByteArray& path)
{
    devicesOverride().set(path);
}

QByteArray DecodeMountField(const QByteArray& field)
{
    auto octal = [&](qsizetype k) { return k < field.size() && field[k] >= '0' && field[k] <= '7'; };
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // "\040" becomes 0 * 64 + 4 * 8 + 0 = 32, a space. A backslash without three octal digits
        // after it, as at the field's end, is copied unchanged.
        if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            // Three octal digits reach 511 ("\777"), which no byte holds; such a sequence stays as
            // text.
            if (value < 256) {
                out += char(value);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

QList<MountedDrive> MountedDrives()
{
    // Sorted by root; a later line for the same root replaces the earlier.
    std::map<QByteArray, MountedDrive> byRoot;
    // The table is small; a bound keeps a wrong file from filling memory.
    const QByteArray table = readFile(MountsFileName(), 4 << 20);
    for (const QByteArray& line : table.split('\n')) {
        // Split first and decode afterwards: a mount point with an escaped space would otherwise
        // fall apart into two fields.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // This also drops the empty piece after the last newline, and entries that have no
        // absolute mount point.
        if (fields.size() < 3 || !fields[1].startsWith('/'))
            continue;
        MountedDrive drive;
        drive.device = DecodeMountField(fields[0]);
        drive.root = withSlash(DecodeMountField(fields[1]));
        drive.fsType = DecodeMountField(fields[2]);
        byRoot[drive.root] = drive;
    }
    QList<MountedDrive> drives;
    for (auto& [root, drive] : byRoot)
        drives.append(drive);
    return drives;
}

bool IsOpticalDeviceName(const QByteArray& device)
{
    const qsizetype slash = device.lastIndexOf('/');
    const QByteArray name = device.mid(slash + 1);
    if (name.startsWith("cdrom"))
        return true;
    if (!name.startsWith("sr") || name.size() < 3)
        return false;
    // all_of is true for an empty range, so the size check above is what rejects a bare "sr".
    // "sr0" passes, "sr0a" does not.
    return std::all_of(name.cbegin() + 2, name.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

DriveType GetDriveType(const QByteArray& root)
{
    return root.isEmpty() ? DRIVE_NO_ROOT_DIR : GetDriveType(root, MountedDrives());
}

DriveType GetDriveType(const QByteArray& root, const QList<MountedDrive>& drives)
{
    if (root.isEmpty())
        return DRIVE_NO_ROOT_DIR;
    const QByteArray wanted = withSlash(root);
    for (const MountedDrive& d : drives) {
        if (d.root != wanted)
            continue;
        if (IsOpticalDeviceName(d.device) || isCdFileSystem(d.fsType))
            return DRIVE_CDROM;
        return DRIVE_FIXED;
    }
    // A folder inside a mounted file system ends here too, since only an exact root matches.
    return DRIVE_NO_ROOT_DIR;
}

QByteArray DriveRootOf(const QByteArray& path)
{
    return path.startsWith('/') ? DriveRootOf(path, MountedDrives()) : QByteArray();
}

QByteArray DriveRootOf(const QByteArray& path, const QList<MountedDrive>& drives)
{
    if (!path.startsWith('/'))
        return QByteArray();
    // The drive of the file itself, wherever a link to it lies.
    const QByteArray full = withSlash(realPath(path));
    // The longest matching root wins: "/media/cd/a.dat" lies under both "/" and "/media/cd/", and
    // the second is taken. The closing slash keeps "/media/cd" from claiming "/media/cd2/a.dat".
    QByteArray best;
    for (const MountedDrive& d : drives)
        if (full.startsWith(d.root) && d.root.size() > best.size())
            best = d.root;
    return best;
}

QList<QByteArray> OpticalDrives()
{
    QByteArray folder = devicesOverride().get();
    if (folder.isEmpty())
        folder = "/dev";
    QList<QByteArray> drives;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return drives;
    while (dirent* entry = ::readdir(dir)) {
        const QByteArray path = folder + '/' + entry->d_name;
        if (!IsOpticalDeviceName(path))
            continue;
        // The name was tested before links are resolved, so a "cdrom" link counts whatever its
        // target is called. A dangling link keeps its own path and then fails the stat.
        const QByteArray real = realPath(path);
        struct stat st {};
        if (::stat(real.constData(), &st) == 0 && S_ISBLK(st.st_mode) && !drives.contains(real))
            drives.append(real);
    }
    ::closedir(dir);
    // readdir promises no order.
    std::sort(drives.begin(), drives.end());
    return drives;
}
