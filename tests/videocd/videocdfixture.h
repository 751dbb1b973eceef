#pragma once
// A copy of the generated Video CD image in a folder whose name has blanks,
// a quote and a byte that is not UTF-8, so that no name is taken as text.
#include "testsupport.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Writes bytes to a path given as bytes (Qt's file names are text).
inline void writeBytes(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
        qFatal("cannot write %s", path.constData());
    ::close(fd);
}

// Removes a folder tree by its bytes: Qt cannot remove what it cannot name.
inline void removeTree(const QByteArray& folder)
{
    if (!folder.isEmpty())
        ::nftw(folder.constData(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
               FTW_DEPTH | FTW_PHYS);
}

// Places in a raw image (2352-byte Mode 2 sectors) and in its file system.
constexpr qsizetype rawSector = 2352;
// The data of a sector.
inline qsizetype dataOf(std::uint32_t lsn)
{
    return qsizetype(lsn) * rawSector + 24;
}

inline std::uint32_t little32(const QByteArray& b, qsizetype at)
{
    return std::uint32_t(quint8(b[at])) | std::uint32_t(quint8(b[at + 1])) << 8 | std::uint32_t(quint8(b[at + 2])) << 16
        | std::uint32_t(quint8(b[at + 3])) << 24;
}

// A number of a directory record, written both ways as the file system has it.
inline void putBothWays(QByteArray& b, qsizetype at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        b[at + i] = char(v >> (8 * i));
        b[at + 7 - i] = char(v >> (8 * i));
    }
}

// The place of the record named name in the folder whose first sector is lsn.
inline qsizetype recordNamed(const QByteArray& bin, std::uint32_t lsn, const QByteArray& name)
{
    for (qsizetype at = dataOf(lsn); at < dataOf(lsn) + 2048 && bin[at] != 0; at += quint8(bin[at]))
        if (bin.mid(at + 33, quint8(bin[at + 32])).startsWith(name))
            return at;
    qFatal("no record %s", name.constData());
}

// The record of a file by its path from the root ("VCD/ENTRIES.VCD").
inline qsizetype recordOf(const QByteArray& bin, const QByteArray& path)
{
    std::uint32_t folder = little32(bin, dataOf(16) + 156 + 2);
    qsizetype record = -1;
    for (const QByteArray& part : path.split('/')) {
        record = recordNamed(bin, folder, part);
        folder = little32(bin, record + 2);
    }
    return record;
}

// By the path's bytes: an image's folder has a name that is not UTF-8.
inline QByteArray readBytes(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        qFatal("cannot read %s", path.constData());
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    const bool read = ::read(fd, bytes.data(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    if (!read)
        qFatal("cannot read %s", path.constData());
    return bytes;
}

// Any block device of the machine: the drive list takes block devices only.
inline QByteArray anyBlockDevice()
{
    QByteArray found;
    if (DIR* dir = ::opendir("/dev")) {
        while (dirent* e = ::readdir(dir)) {
            const QByteArray path = QByteArray("/dev/") + e->d_name;
            struct stat st {};
            if (::lstat(path.constData(), &st) == 0 && S_ISBLK(st.st_mode)) {
                found = path;
                break;
            }
        }
        ::closedir(dir);
    }
    return found;
}

// The entry points that scripts/make-media gives the tracks of the discs
// "entries" (a Video CD 2.0) and "svcd" (a Super Video CD), in ms; each
// clip of theirs shows a colour a second, colourAt tells which.
inline const QList<QList<std::uint32_t>> knownEntryPoints{{2000, 4000}, {}, {1000, 3000, 5000}};
inline QRgb colourAt(int track, std::uint32_t ms)
{
    static const QRgb palette[] = {qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(0, 0, 255),    qRgb(255, 255, 0),
                                   qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    return palette[(2 * (track - 1) + int(ms / 1000)) % 7];
}

struct VideoCdImage {
    ~VideoCdImage() { removeFolder(); }
    void removeFolder()
    {
        removeTree(folder);
        folder.clear();
    }

    std::unique_ptr<QTemporaryDir> dir;
    QByteArray disc;   // which generated disc
    QByteArray folder; // ends without "/"
    QByteArray cue;
    QByteArray bin;

    // A copy of the generated disc of that name: "disc" (a Video CD 2.0 of
    // two tracks), "entries" (a Video CD 2.0 of three tracks with entry
    // points), "svcd" (the same as a Super Video CD) or "vcd11" (a Video CD
    // 1.1 of two tracks). The bin's name differs from the sheet's: the
    // sheet's FILE line decides.
    void make(const QByteArray& name = "disc", const QByteArray& cueName = "my disc.cue",
              const QByteArray& binName = "Track 'one' \xff.bin")
    {
        removeFolder();
        disc = name;
        dir = std::make_unique<QTemporaryDir>();
        folder = QFile::encodeName(dir->path()) + "/Video CD's \xfe";
        QFile::remove(QFile::decodeName(folder));
        if (::mkdir(folder.constData(), 0700) != 0)
            qFatal("cannot make the image folder");
        cue = folder + '/' + cueName;
        bin = folder + '/' + binName;
        writeBytes(bin, generated(".bin"));
        writeCue("\"" + binName + "\"");
    }

    // The same disc as a Nero image, copied beside the sheet, for kind
    // "nrg"; the sheet for any other kind.
    QByteArray source(const QByteArray& kind) const
    {
        if (kind != "nrg")
            return cue;
        const QByteArray image = folder + "/Nero 'disc' \xfd.nrg";
        writeBytes(image, generated(".nrg"));
        return image;
    }

    // The generated sheet naming `file` (written as given).
    void writeCue(const QByteArray& file, const QByteArray& path = QByteArray()) const
    {
        const QByteArray sheet = generated(".cue");
        // vcdimager writes the FILE line first.
        writeBytes(path.isEmpty() ? cue : path, "FILE " + file + " BINARY\r\n" + sheet.mid(sheet.indexOf('\n') + 1));
    }

    // A generated file of this disc.
    QByteArray generated(const char* extension) const
    {
        QFile f(mediaDir() + QStringLiteral("/vcd/") + QString::fromLatin1(disc + extension));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("no generated %s%s", disc.constData(), extension);
        return f.readAll();
    }
};
