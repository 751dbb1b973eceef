#pragma once
// A copy of the generated Video CD image in a folder whose name has blanks,
// a quote and a byte that is not UTF-8, so that no name is taken as text.
#include "testsupport.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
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

struct VideoCdImage {
    ~VideoCdImage() { removeFolder(); }
    void removeFolder()
    {
        removeTree(folder);
        folder.clear();
    }

    std::unique_ptr<QTemporaryDir> dir;
    QByteArray folder; // ends without "/"
    QByteArray cue;
    QByteArray bin;

    // The bin's name differs from the sheet's: the sheet's FILE line decides.
    void make(const QByteArray& cueName = "my disc.cue", const QByteArray& binName = "Track 'one' \xff.bin")
    {
        removeFolder();
        dir = std::make_unique<QTemporaryDir>();
        folder = QFile::encodeName(dir->path()) + "/Video CD's \xfe";
        QFile::remove(QFile::decodeName(folder));
        if (::mkdir(folder.constData(), 0700) != 0)
            qFatal("cannot make the image folder");
        cue = folder + '/' + cueName;
        bin = folder + '/' + binName;
        QFile source(mediaDir() + QStringLiteral("/vcd/disc.bin"));
        if (!source.open(QIODevice::ReadOnly))
            qFatal("no generated Video CD image");
        writeBytes(bin, source.readAll());
        writeCue("\"" + binName + "\"");
    }

    // The same disc as a Nero image, copied beside the sheet, for kind
    // "nrg"; the sheet for any other kind.
    QByteArray source(const QByteArray& kind) const
    {
        if (kind != "nrg")
            return cue;
        QFile nrg(mediaDir() + QStringLiteral("/vcd/disc.nrg"));
        if (!nrg.open(QIODevice::ReadOnly))
            qFatal("no generated Nero image");
        const QByteArray image = folder + "/Nero 'disc' \xfd.nrg";
        writeBytes(image, nrg.readAll());
        return image;
    }

    // A sheet like the generated one, naming `file` (written as given).
    void writeCue(const QByteArray& file, const QByteArray& path = QByteArray()) const
    {
        writeBytes(path.isEmpty() ? cue : path,
                      "FILE " + file + " BINARY\r\n"
                      "  TRACK 01 MODE2/2352\r\n    FLAGS DCP\r\n    INDEX 01 00:00:00\r\n"
                      "  TRACK 02 MODE2/2352\r\n    FLAGS DCP\r\n    INDEX 00 00:04:00\r\n    INDEX 01 00:06:00\r\n"
                      "  TRACK 03 MODE2/2352\r\n    FLAGS DCP\r\n    INDEX 00 00:09:72\r\n    INDEX 01 00:11:72\r\n");
    }
};
