#pragma once
#include <QByteArray>
#include <cstdint>

// The version data of an executable: a block that the build puts into the
// program's own ELF section (VersionSectionName), read back from the file.
// The block is "MRLOVER1" followed by entries, each a 16-bit key length and
// a 16-bit value length (little-endian), the key and the value; keys are
// paths such as "\StringFileInfo\041904E3\FileVersion" and
// "\VarFileInfo\Translation" (whose value is the 32-bit language and code page).

constexpr char VersionSectionName[] = ".merlo_version";
constexpr char VersionBlockMagic[] = "MRLOVER1";

// Size of the version data of the file, 0 when it has none (not an ELF file
// of this machine, no such section, a damaged file). handle is always 0.
std::uint32_t GetFileVersionInfoSize(const QByteArray& fileName, std::uint32_t* handle);

// Copies up to size bytes of the version data into data; false when the file
// has none or it does not start as a version block.
bool GetFileVersionInfo(const QByteArray& fileName, std::uint32_t handle, std::uint32_t size, void* data);

// The value stored under subBlock (compared without regard to case) in a
// block of size bytes; false when there is none.
bool VerQueryValue(const void* block, std::uint32_t size, const QByteArray& subBlock, const char** value,
                   std::uint32_t* length);
