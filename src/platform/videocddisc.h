#pragma once
// Video CDs read without a mounted file system: from an optical drive or a
// disc image (".cue" with its data file, ".nrg"). Their movie tracks are
// Mode 2 Form 2 sectors whose 2324 bytes a file system would cut to 2048,
// so the sectors are read raw.
//
// A file on such a disc is named by the disc's source followed by its path on
// the disc: "/home/me/disc.cue/MPEGAV/AVSEQ01.DAT", "/dev/sr0/MPEGAV/AVSEQ01.DAT".
// No file of that name exists; only the player's own movie device opens it.
#include <QByteArray>
#include <QList>

#include <cstdint>
#include <memory>
#include <optional>

enum class DiscError {
    None,
    NotFound,      // no such source, or no such file on the disc
    BadDataFile,   // an image names a data file that is missing or not a regular file
    BadImage,      // not a disc image libcdio can read
    NoDisc,        // the drive is empty or its tray is open
    NotReady,      // the drive did not become ready in time
    NotVideoCD,    // readable, but no Video CD
    ReadFailed,
};

struct DiscFile {
    QByteArray path;          // on the disc, from its root: "/MPEGAV/AVSEQ01.DAT"
    std::uint32_t lsn = 0;    // first sector
    std::uint32_t sectors = 0;
    bool form2 = false;       // 2324 bytes a sector, else 2048
    std::uint64_t size = 0;   // bytes of data
};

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

// A movie exists at path: an ordinary file, or a file on a disc whose
// source is there.
bool MovieFileExists(const QByteArray& path);

class DiscImageLink;

class VideoCdDisc {
public:
    ~VideoCdDisc();
    VideoCdDisc(const VideoCdDisc&) = delete;
    VideoCdDisc& operator=(const VideoCdDisc&) = delete;

    // Opens a disc image or an optical drive and makes sure it is a Video CD.
    // A drive that is spinning up is waited for at most waitMs.
    static std::unique_ptr<VideoCdDisc> open(const QByteArray& source, DiscError* error, int waitMs = 8000);
    // Opens for reading sectors only, without looking at the disc's content.
    static std::unique_ptr<VideoCdDisc> openForReading(const QByteArray& source, DiscError* error, int waitMs = 8000);

    const QByteArray& source() const { return m_source; }
    // The "*.dat" files of the MPEGAV folder, in the order the folder lists
    // them; folders and hidden entries left out.
    QList<DiscFile> tracks();
    // A file by its path on the disc, names matched without regard to case.
    std::optional<DiscFile> find(const QByteArray& path);
    // The names the player lists for the tracks: source + track path.
    QList<QByteArray> trackNames();

    // Reads count sectors of a file's kind from lsn into out (count times
    // 2324 or 2048 bytes). False on a read error.
    bool readSectors(std::uint32_t lsn, std::uint32_t count, bool form2, char* out);

private:
    VideoCdDisc();
    QByteArray m_source;
    std::unique_ptr<DiscImageLink> m_link; // what the libraries read for an image
    void* m_cdio = nullptr;   // CdIo_t
    void* m_vcd = nullptr;    // vcdinfo_obj_t, owns m_cdio when set
    std::uint32_t m_lastLsn = 0;
};

// Reads one file of a disc as a byte stream, for the movie engine's thread.
class DiscFileReader {
public:
    DiscFileReader(std::unique_ptr<VideoCdDisc> disc, DiscFile file);
    std::uint64_t size() const { return m_file.size; }
    // Up to n bytes at the current place; 0 at the end, -1 on a read error.
    std::int64_t read(char* buffer, std::uint64_t n);
    bool seek(std::uint64_t offset);

private:
    bool fill(std::uint32_t sector);

    std::unique_ptr<VideoCdDisc> m_disc;
    DiscFile m_file;
    std::uint32_t m_bytesPerSector;
    std::uint64_t m_offset = 0;
    // A run of sectors read at once: the disc is read in large pieces.
    QByteArray m_chunk;
    std::uint32_t m_chunkFirst = 0;
    std::uint32_t m_chunkCount = 0;
};
