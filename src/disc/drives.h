#pragma once
// Drives as the player knows them: the mounted file systems of the mounts
// table. A drive's root is its mount point with a "/" at the end; a CD-ROM
// drive is one mounted from an optical device or with a CD or DVD file
// system. Everything is bytes, as the kernel gives it.
#include <QByteArray>
#include <QList>

// The drive types the player asks about.
enum DriveType : unsigned {
    DRIVE_UNKNOWN = 0,
    DRIVE_NO_ROOT_DIR = 1, // not the root of a mounted file system
    DRIVE_FIXED = 3,
    DRIVE_CDROM = 5,
};

struct MountedDrive {
    QByteArray root;   // mount point, ending in "/"
    QByteArray device; // what is mounted there, as the table names it
    QByteArray fsType;
};

// The mounts table read; tests point it at a file of their own (empty: the
// process's own table again).
QByteArray MountsFileName();
void SetMountsFileName(const QByteArray& path);

// Every mounted file system once, in the sorted order of the roots; where
// two are mounted on one place the later one, which hides the other, counts.
QList<MountedDrive> MountedDrives();

// The type of a drive root ("/media/cd" and "/media/cd/" alike).
DriveType GetDriveType(const QByteArray& root);
// The root of the drive that holds path (an absolute path, links
// followed), or empty.
QByteArray DriveRootOf(const QByteArray& path);
// The same two in a table already read: a machine can have hundreds of
// mounts, and a search over all of them reads the table once.
DriveType GetDriveType(const QByteArray& root, const QList<MountedDrive>& drives);
QByteArray DriveRootOf(const QByteArray& path, const QList<MountedDrive>& drives);

// Names of optical drives: /dev/sr<N> and /dev/cdrom<...>.
bool IsOpticalDeviceName(const QByteArray& device);
// The optical drives present (block devices), each once, sorted; links
// such as /dev/cdrom are taken as the drive they name.
QList<QByteArray> OpticalDrives();
// The folder searched for them; tests point it elsewhere (empty: /dev).
void SetDevicesFolder(const QByteArray& path);

// Decodes the octal escapes (\040 and so on) of a mounts table field.
QByteArray DecodeMountField(const QByteArray& field);
