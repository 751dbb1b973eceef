#pragma once
// Video CDs read without a mounted file system: from an optical drive or a
// disc image (".cue" with its data file, ".nrg"). Their movie tracks are
// Mode 2 Form 2 sectors whose 2324 bytes a file system would cut to 2048,
// so the sectors are read raw.
//
// A file on such a disc is named by the disc's source followed by its path on
// the disc: "/home/me/disc.cue/MPEGAV/AVSEQ01.DAT", "/dev/sr0/MPEGAV/AVSEQ01.DAT".
// No file of that name exists; only the player's own movie device opens it.
//
// A disc's structure is read by the disc reader (disc/discreader.h), in
// a process of its own; the player itself only reads the sectors of the
// files that the reader found: from an image's data file, where the reader
// placed them, or from a drive, raw.
#include "disc/disccontrol.h"
#include "disc/discfile.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QMimeData;

// ".cue" or ".nrg", in any letter case.
bool IsDiscImageName(const QByteArray& path);

// A path that names a file on a disc: the source (an existing disc image
// file, or an optical drive) and the path on the disc ("/MPEGAV/X.DAT").
// Looks only at the file system (a stat per folder), never at the disc.
struct DiscName {
    QByteArray source;
    QByteArray path;
};
std::optional<DiscName> SplitDiscName(const QByteArray& path);

// A file of a disc mounted from an optical drive, as the drive's disc
// names it: the drive, and the file's path from the mount point. Looks at
// the mounts table only, never at the disc.
std::optional<DiscName> MountedDiscName(const QByteArray& path);

// A movie exists at path: an ordinary file, or a file on a disc whose
// source is there.
bool MovieFileExists(const QByteArray& path);
// The local files of a drop that the player takes: plain files, and the
// tracks of disc images and drives, named as the player names them.
QList<QByteArray> PlayableDroppedFiles(const QMimeData* data);

// Tests have no optical drive: a disc image stands in for the disc in the
// drive named device (empty image: none). Only the drive's readiness is
// not asked for; everything else reads the image as the drive's disc.
void SetDriveStandIn(const QByteArray& device, const QByteArray& image);

// Nor a drive that stops answering: while a stall is set, every read of a
// disc's sectors first calls it, on the thread that reads, and it may hold
// that thread as such a drive would (null: none).
void SetSectorReadStall(std::function<void()> stall);

class VideoCdDisc {
public:
    ~VideoCdDisc();
    VideoCdDisc(const VideoCdDisc&) = delete;
    VideoCdDisc& operator=(const VideoCdDisc&) = delete;

    // Opens a disc image or an optical drive and makes sure it is a Video CD
    // or a Super Video CD.
    // A drive that is spinning up is waited for at most waitMs.
    static std::unique_ptr<VideoCdDisc> open(const QByteArray& source, DiscError* error, int waitMs = 8000);
    // Opens for reading the sectors of files found on the source before.
    static std::unique_ptr<VideoCdDisc> openForReading(const QByteArray& source, DiscError* error, int waitMs = 8000);
    // A file of any disc with a file system, by its path on the disc, names
    // matched without regard to case; with entryPoints, and the file a movie
    // track, the entry points the disc lists inside it.
    static std::optional<DiscFile> findFile(const QByteArray& source, const QByteArray& path, DiscError* error,
                                            int waitMs = 8000, bool entryPoints = false);

    const QByteArray& source() const { return m_source; }
    // The movie tracks: the "*.dat" files of a Video CD's MPEGAV folder, or
    // the "*.mpg" files of a Super Video CD's MPEG2 folder, in the order the
    // folder lists them; folders and hidden entries left out. Empty for a
    // disc opened for reading only.
    const QList<DiscFile>& tracks() const { return m_tracks; }
    // A file of this disc's source, as findFile finds it.
    std::optional<DiscFile> find(const QByteArray& path);
    // The names the player lists for the tracks: source + track path.
    QList<QByteArray> trackNames() const;
    // The disc's playback control, when it has one: the reader's answer
    // with the tracks.
    const std::optional<DiscControl>& control() const { return m_control; }

    // Reads count sectors of file from its sector first into out (count
    // times the file's bytes per sector). False on a read error.
    bool readSectors(const DiscFile& file, std::uint32_t first, std::uint32_t count, char* out);

    struct Source; // a source as it was checked before it is read

private:
    VideoCdDisc();
    static std::unique_ptr<VideoCdDisc> reading(const QByteArray& source, Source& prepared, DiscError* error);
    QByteArray m_source;
    QList<DiscFile> m_tracks;
    std::optional<DiscControl> m_control;
    int m_dataFd = -1;        // an image's data file
    void* m_cdio = nullptr;   // CdIo_t of a drive
};

// Reads one file of a disc as a byte stream, for the movie engine's thread.
// The sectors are read on threads of their own, so that a read that a drive
// never answers can be given up: the engine is told of a read error, and the
// thread is left to end whenever the drive lets it go.
class DiscFileReader {
public:
    DiscFileReader(std::unique_ptr<VideoCdDisc> disc, DiscFile file);
    ~DiscFileReader();
    DiscFileReader(const DiscFileReader&) = delete;
    DiscFileReader& operator=(const DiscFileReader&) = delete;

    std::uint64_t size() const { return m_file.size; }
    // Up to n bytes at the current place; 0 at the end, -1 on a read error.
    std::int64_t read(char* buffer, std::uint64_t n);
    bool seek(std::uint64_t offset);
    // Any thread: a read that waits for the disc ends at once with a read
    // error, as does every read after it.
    void cancel();

private:
    struct Reading;
    bool fill(std::uint32_t sector);

    // Shared with the thread that reads, which may outlive the reader.
    std::shared_ptr<Reading> m_reading;
    DiscFile m_file;
    std::uint32_t m_bytesPerSector;
    std::uint64_t m_offset = 0;
    // A run of sectors read at once: the disc is read in large pieces.
    QByteArray m_chunk;
    std::uint32_t m_chunkFirst = 0;
    std::uint32_t m_chunkCount = 0;
};
