/*
 * Finds the version section of an ELF file through its section headers and looks up values in the
 * block it holds. Both file functions open the file afresh through openSection and keep nothing
 * between calls, so a caller gets the size, supplies a buffer, has it filled and then searches
 * that memory with VerQueryValue. Offsets and lengths read from the file are checked against what
 * remains before they are used.
 */
#include "platform/versionresource.h"

#include <QFile>

#include <algorithm>
#include <bit>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>

namespace {

// Nothing this program writes comes near it; a bigger section is not ours.
constexpr std::uint64_t MaxBlock = 64 * 1024;

struct Span {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

template <class T>
bool readAt(QFile& f, std::uint64_t offset, T* out)
{
    // The offset is tested first so that the subtraction cannot wrap below zero.
    if (offset > std::uint64_t(f.size()) || std::uint64_t(f.size()) - offset < sizeof(T))
        return false;
    return f.seek(qint64(offset)) && f.read(reinterpret_cast<char*>(out), sizeof(T)) == qint64(sizeof(T));
}

template <class Ehdr, class Shdr>
std::optional<Span> findSection(QFile& f)
{
    Ehdr eh;
    if (!readAt(f, 0, &eh) || eh.e_shentsize != sizeof(Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum)
        return std::nullopt;
    const std::uint64_t fileSize = std::uint64_t(f.size());
    // With e_shoff inside the file and a 16-bit section count, the offset computed in header
    // cannot overflow.
    if (std::uint64_t(eh.e_shoff) > fileSize)
        return std::nullopt;
    auto header = [&](std::uint64_t index, Shdr* sh) {
        return index < eh.e_shnum && readAt(f, std::uint64_t(eh.e_shoff) + index * sizeof(Shdr), sh);
    };
    Shdr names;
    if (!header(eh.e_shstrndx, &names) || names.sh_type != SHT_STRTAB || names.sh_offset > fileSize
        || names.sh_size > fileSize - names.sh_offset)
        return std::nullopt;
    // 15 bytes here: comparing the terminator too keeps a longer name such as ".merlo_version2"
    // from matching.
    const std::uint64_t wanted = sizeof VersionSectionName;   // with its zero
    for (std::uint64_t i = 0; i < eh.e_shnum; ++i) {
        Shdr sh;
        if (!header(i, &sh))
            return std::nullopt;
        if (sh.sh_name >= names.sh_size || names.sh_size - sh.sh_name < wanted)
            continue;
        char name[sizeof VersionSectionName];
        if (!f.seek(qint64(names.sh_offset + sh.sh_name)) || f.read(name, qint64(wanted)) != qint64(wanted)
            || std::memcmp(name, VersionSectionName, wanted) != 0)
            continue;
        // A section of the right name that is unusable ends the search; SHT_NOBITS sections occupy
        // no bytes in the file.
        if (sh.sh_type == SHT_NOBITS || sh.sh_size == 0 || sh.sh_size > MaxBlock || sh.sh_offset > fileSize
            || sh.sh_size > fileSize - sh.sh_offset)
            return std::nullopt;
        return Span{std::uint64_t(sh.sh_offset), std::uint64_t(sh.sh_size)};
    }
    return std::nullopt;
}

std::optional<Span> versionSection(QFile& f)
{
    unsigned char ident[EI_NIDENT];
    if (!readAt(f, 0, &ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return std::nullopt;
    // Only this machine's byte order: the fields are read as they stand.
    const bool little = std::endian::native == std::endian::little;
    if (ident[EI_DATA] != (little ? ELFDATA2LSB : ELFDATA2MSB))
        return std::nullopt;
    if (ident[EI_CLASS] == ELFCLASS64)
        return findSection<Elf64_Ehdr, Elf64_Shdr>(f);
    if (ident[EI_CLASS] == ELFCLASS32)
        return findSection<Elf32_Ehdr, Elf32_Shdr>(f);
    return std::nullopt;
}

std::optional<Span> openSection(const QByteArray& fileName, QFile& f)
{
    if (fileName.isEmpty())
        return std::nullopt;
    // Only a plain file: opening a FIFO would block, a device might never end.
    const int fd = ::open(fileName.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    // f.open comes last because on success f owns the descriptor and closes it; until then it must
    // be closed here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return versionSection(f);
}

// Built byte by byte, so p needs no alignment and the host's byte order does not matter: 34 12
// gives 0x1234.
std::uint16_t le16(const unsigned char* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

} // namespace

std::uint32_t GetFileVersionInfoSize(const QByteArray& fileName, std::uint32_t* handle)
{
    if (handle)
        *handle = 0;
    QFile f;
    const std::optional<Span> section = openSection(fileName, f);
    return section ? std::uint32_t(section->size) : 0;
}

bool GetFileVersionInfo(const QByteArray& fileName, std::uint32_t handle, std::uint32_t size, void* data)
{
    (void)handle;
    QFile f;
    const std::optional<Span> section = openSection(fileName, f);
    if (!section || !data)
        return false;
    // A buffer smaller than the section gets a truncated block. The magic is checked only after
    // the copy, so data may be overwritten even when the result is false.
    const qint64 n = qint64(std::min<std::uint64_t>(size, section->size));
    if (!f.seek(qint64(section->offset)) || f.read(static_cast<char*>(data), n) != n)
        return false;
    const std::size_t magic = sizeof VersionBlockMagic - 1;
    return std::uint64_t(n) >= magic && std::memcmp(data, VersionBlockMagic, magic) == 0;
}

bool VerQueryValue(const void* block, std::uint32_t size, const QByteArray& subBlock, const char** value,
                   std::uint32_t* length)
{
    const std::size_t magic = sizeof VersionBlockMagic - 1;
    const auto* p = static_cast<const unsigned char*>(block);
    if (!p || size < magic || std::memcmp(p, VersionBlockMagic, magic) != 0)
        return false;
    std::uint64_t at = magic;
    // at never passes size, so the subtraction cannot wrap. With key length 3 and value length 2
    // in the entry at 8, the key starts at 12, the value at 15 and the next entry at 17.
    while (size - at >= 4) {
        const std::uint64_t keyLength = le16(p + at);
        const std::uint64_t valueLength = le16(p + at + 2);
        at += 4;
        if (size - at < keyLength + valueLength)
            return false;
        // Wraps the block's bytes without copying them.
        const QByteArray key = QByteArray::fromRawData(reinterpret_cast<const char*>(p + at), qsizetype(keyLength));
        if (key.compare(subBlock, Qt::CaseInsensitive) == 0) {
            // The result points into the caller's block, so it lives only as long as that block,
            // and its end is given by length, not by a terminator.
            if (value)
                *value = reinterpret_cast<const char*>(p + at + keyLength);
            if (length)
                *length = std::uint32_t(valueLength);
            return true;
        }
        at += keyLength + valueLength;
    }
    return false;
}
