#include "playback/mpv/localdisk.h"

#include <sys/vfs.h>

#include <algorithm>
#include <array>

bool IsLocalDiskFilesystem(unsigned long type)
{
    // Only the file systems of fixed disks and memory; anything else (NFS,
    // SMB, FUSE, ISO 9660, UDF, unknown) counts as one that may stall.
    static constexpr std::array<unsigned long, 9> local = {
        0xEF53,     // ext2, ext3, ext4
        0x9123683E, // btrfs
        0x58465342, // xfs
        0xF2F52010, // f2fs
        0x01021994, // tmpfs
        0x858458F6, // ramfs
        0x794C7630, // overlayfs
        0x2FC12FC1, // zfs
        0x3153464A, // jfs
    };
    return std::find(local.begin(), local.end(), type) != local.end();
}

bool OnLocalDisk(const QByteArray& path)
{
    struct statfs fs {};
    if (path.isEmpty() || ::statfs(path.constData(), &fs) != 0)
        return false;
    return IsLocalDiskFilesystem(static_cast<unsigned long>(fs.f_type));
}
