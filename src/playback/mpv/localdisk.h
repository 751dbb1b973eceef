#pragma once
#include <QByteArray>

// Whether reading a file can never hold its reader for long: it lies on a
// disk of this machine, not on a network share, a removable disc or a
// user-space file system that may answer late or never.
bool OnLocalDisk(const QByteArray& path);

// The same, for a file system known by its statfs type number.
bool IsLocalDiskFilesystem(unsigned long type);
