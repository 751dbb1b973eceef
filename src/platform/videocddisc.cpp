#include "platform/videocddisc.h"
#include "platform/drives.h"

#include <cdio/cdio.h>
#include <cdio/bytesex.h>
#include <cdio/iso9660.h>
#include <cdio/logging.h>
#include <cdio/xa.h>
#include <libvcd/info.h>
#include <libvcd/logging.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr std::uint32_t form2Bytes = 2324;
constexpr std::uint32_t form1Bytes = 2048;
// A cue sheet is a few lines; anything larger is no cue sheet.
constexpr qint64 maxCueSize = 64 * 1024;

// The libraries report every oddity of a disc on standard error; a player
// tells its user through its own messages instead.
void quietLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        cdio_log_set_handler([](cdio_log_level_t, const char*) {});
        vcd_log_set_handler([](vcd_log_level_t, const char*) {});
    });
}

QByteArray lower(QByteArray s)
{
    return s.toLower();
}

QByteArray extensionOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    const qsizetype dot = path.lastIndexOf('.');
    return dot > slash ? lower(path.mid(dot)) : QByteArray();
}

bool isOpticalDrive(const QByteArray& path, const struct stat& st)
{
    return S_ISBLK(st.st_mode) && IsOpticalDeviceName(path);
}

// The name a directory record gives, without its version (";1") and
// without the dot that a name lacking an extension is written with.
QByteArray recordName(const char* name)
{
    QByteArray n(name);
    const qsizetype semicolon = n.indexOf(';');
    if (semicolon >= 0)
        n.truncate(semicolon);
    if (n.endsWith('.') && n != "." && n != "..")
        n.chop(1);
    return n;
}

// Opens a file for reading only when it is a regular file: a device, a pipe
// or a folder could block the reader or make it read the wrong thing.
int openRegularFile(const QByteArray& path, DiscError* error)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        *error = DiscError::BadDataFile;
        return -1;
    }
    return fd;
}

// The one data file a cue sheet names, or an error: no file, several
// files, or a sheet that is no cue sheet at all.
QByteArray cueDataFile(const QByteArray& cue, const QByteArray& text, DiscError* error, int* blockSize)
{
    *blockSize = 2352;
    const QByteArray folder = cue.left(cue.lastIndexOf('/') + 1);
    QByteArray data;
    int tracks = 0;
    *error = DiscError::BadImage;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        const qsizetype space = line.indexOf(' ');
        const QByteArray keyword = line.left(space < 0 ? line.size() : space).toUpper();
        if (keyword == "TRACK") {
            // "TRACK 01 MODE1/2048": the size of the first track's sectors in the file.
            const qsizetype sizeAt = line.lastIndexOf('/');
            bool ok = false;
            const int size = sizeAt < 0 ? 0 : line.mid(sizeAt + 1).trimmed().toInt(&ok);
            if (tracks++ == 0 && ok && size >= 2048 && size <= 2352)
                *blockSize = size;
            continue;
        }
        if (keyword != "FILE" || space < 0)
            continue;
        const QByteArray rest = line.mid(space + 1).trimmed();
        QByteArray name;
        if (rest.startsWith('"')) {
            const qsizetype close = rest.indexOf('"', 1);
            if (close < 0)
                return QByteArray();
            name = rest.mid(1, close - 1);
        } else {
            const qsizetype end = rest.indexOf(' ');
            name = end < 0 ? rest : rest.left(end);
        }
        if (name.isEmpty() || name.contains('\0'))
            return QByteArray();
        const QByteArray path = name.startsWith('/') ? name : folder + name;
        if (!data.isEmpty() && data != path)
            return QByteArray(); // one data file per sheet is all the reader knows
        data = path;
    }
    if (data.isEmpty() || tracks == 0)
        return QByteArray();
    *error = DiscError::None;
    return data;
}

// Waits, bounded, until the drive holds a readable disc.
DiscError waitForDisc(const QByteArray& device, int waitMs)
{
    const int fd = ::open(device.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOMEDIUM ? DiscError::NoDisc : DiscError::ReadFailed;
    const QDeadlineTimer deadline(waitMs);
    DiscError result = DiscError::NotReady;
    for (;;) {
        const int status = ::ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
        if (status == CDS_DISC_OK || status == CDS_NO_INFO || status < 0) {
            // Drives that cannot tell are simply tried.
            result = DiscError::None;
            break;
        }
        if (status == CDS_NO_DISC || status == CDS_TRAY_OPEN) {
            result = DiscError::NoDisc;
            break;
        }
        if (deadline.hasExpired())
            break;
        QThread::msleep(100);
    }
    ::close(fd);
    return result;
}

driver_id_t driverFor(const QByteArray& source)
{
    const QByteArray ext = extensionOf(source);
    if (ext == ".cue")
        return DRIVER_BINCUE;
    if (ext == ".nrg")
        return DRIVER_NRG;
    return DRIVER_LINUX;
}
} // namespace

// What the disc libraries are given for an image: a private folder holding
// a link to the data file that was opened and checked here, and for a cue
// sheet a copy naming that link. The libraries open files by name (the cue
// reader even takes the sheet's name with ".bin" for its data, whatever the
// sheet says), so this is how they read exactly the file that was checked.
class DiscImageLink {
public:
    ~DiscImageLink()
    {
        for (const QByteArray& f : m_files)
            ::unlink(f.constData());
        if (!m_folder.isEmpty())
            ::rmdir(m_folder.constData());
        if (m_fd >= 0)
            ::close(m_fd);
    }

    static std::unique_ptr<DiscImageLink> make(const QByteArray& image, DiscError* error)
    {
        std::unique_ptr<DiscImageLink> link(new DiscImageLink);
        const bool cue = extensionOf(image) == ".cue";
        QByteArray sheet;
        QByteArray data = image;
        if (cue) {
            const int fd = openRegularFile(image, error);
            if (fd < 0) {
                *error = DiscError::BadImage;
                return nullptr;
            }
            struct stat st {};
            if (::fstat(fd, &st) == 0 && st.st_size <= maxCueSize) {
                sheet.resize(st.st_size);
                const ssize_t n = ::read(fd, sheet.data(), sheet.size());
                sheet.resize(n < 0 ? 0 : n);
            }
            ::close(fd);
            data = cueDataFile(image, sheet, error, &link->m_blockSize);
            if (data.isEmpty())
                return nullptr;
        }
        link->m_fd = openRegularFile(data, error);
        if (link->m_fd < 0) {
            if (!cue)
                *error = DiscError::BadImage;
            return nullptr;
        }
        struct stat st {};
        if (cue && ::fstat(link->m_fd, &st) == 0)
            link->m_sectors = std::int64_t(st.st_size) / link->m_blockSize;
        QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/merlodisc-XXXXXX";
        if (!::mkdtemp(folder.data())) {
            *error = DiscError::ReadFailed;
            return nullptr;
        }
        link->m_folder = folder;
        const QByteArray target = "/proc/self/fd/" + QByteArray::number(link->m_fd);
        const QByteArray dataLink = folder + (cue ? "/disc.bin" : "/disc.nrg");
        if (::symlink(target.constData(), dataLink.constData()) != 0) {
            *error = DiscError::ReadFailed;
            return nullptr;
        }
        link->m_files.append(dataLink);
        link->m_path = dataLink;
        if (cue) {
            // The same sheet, naming the link.
            QByteArray copy;
            for (const QByteArray& line : sheet.split('\n'))
                copy += line.trimmed().toUpper().startsWith("FILE ") ? QByteArray("FILE \"disc.bin\" BINARY\r") : line;
            copy.replace('\r', "\r\n");
            link->m_path = folder + "/disc.cue";
            QFile file(QFile::decodeName(link->m_path));
            link->m_files.append(link->m_path);
            if (!file.open(QIODevice::WriteOnly) || file.write(copy) != copy.size()) {
                *error = DiscError::ReadFailed;
                return nullptr;
            }
        }
        *error = DiscError::None;
        return link;
    }

    const QByteArray& path() const { return m_path; }
    // Whole sectors in a cue sheet's data file (-1: not known). The reader of
    // cue sheets reads past the end of a cut file without complaint.
    std::int64_t sectors() const { return m_sectors; }

private:
    DiscImageLink() = default;
    int m_blockSize = 2352;
    std::int64_t m_sectors = -1;
    int m_fd = -1;
    QByteArray m_folder;
    QList<QByteArray> m_files;
    QByteArray m_path;
};

namespace {
std::uint32_t lastSectorOf(CdIo_t* cdio, const DiscImageLink* link)
{
    const lsn_t last = cdio_get_disc_last_lsn(cdio);
    std::uint64_t result = last == CDIO_INVALID_LSN || last < 0 ? 0 : std::uint64_t(last);
    if (link && link->sectors() >= 0)
        result = link->sectors() == 0 ? 0 : std::min<std::uint64_t>(result, std::uint64_t(link->sectors()) - 1);
    return std::uint32_t(result);
}

// Checks that a source may be opened at all, before a library reads it, and
// gives the name to hand to the library.
DiscError prepareSource(const QByteArray& source, int waitMs, std::unique_ptr<DiscImageLink>* link)
{
    struct stat st {};
    if (::stat(source.constData(), &st) != 0)
        return DiscError::NotFound;
    if (isOpticalDrive(source, st))
        return waitForDisc(source, waitMs);
    if (!S_ISREG(st.st_mode) || !IsDiscImageName(source))
        return DiscError::BadImage;
    DiscError error = DiscError::None;
    *link = DiscImageLink::make(source, &error);
    return error;
}
} // namespace

bool IsDiscImageName(const QByteArray& path)
{
    const QByteArray ext = extensionOf(path);
    return ext == ".cue" || ext == ".nrg";
}

std::optional<DiscName> SplitDiscName(const QByteArray& path)
{
    if (!path.startsWith('/'))
        return std::nullopt;
    // Walk down the folders until the first part that is not a folder: a
    // disc source there, with something after it, makes a disc name.
    qsizetype at = 0;
    for (;;) {
        const qsizetype slash = path.indexOf('/', at + 1);
        if (slash < 0)
            return std::nullopt;
        const QByteArray prefix = path.left(slash);
        struct stat st {};
        if (::stat(prefix.constData(), &st) != 0)
            return std::nullopt;
        if (S_ISDIR(st.st_mode)) {
            at = slash;
            continue;
        }
        const bool source = (S_ISREG(st.st_mode) && IsDiscImageName(prefix)) || isOpticalDrive(prefix, st);
        if (!source || slash + 1 >= path.size())
            return std::nullopt;
        return DiscName{prefix, path.mid(slash)};
    }
}

bool MovieFileExists(const QByteArray& path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) == 0)
        return S_ISREG(st.st_mode);
    return SplitDiscName(path).has_value();
}

VideoCdDisc::VideoCdDisc() = default;

VideoCdDisc::~VideoCdDisc()
{
    if (m_vcd)
        vcdinfo_close(static_cast<vcdinfo_obj_t*>(m_vcd));
    else if (m_cdio)
        cdio_destroy(static_cast<CdIo_t*>(m_cdio));
}

std::unique_ptr<VideoCdDisc> VideoCdDisc::openForReading(const QByteArray& source, DiscError* error, int waitMs)
{
    quietLibraries();
    std::unique_ptr<DiscImageLink> link;
    *error = prepareSource(source, waitMs, &link);
    if (*error != DiscError::None)
        return nullptr;
    const QByteArray name = link ? link->path() : source;
    CdIo_t* cdio = cdio_open(name.constData(), driverFor(name));
    if (!cdio) {
        *error = link ? DiscError::BadImage : DiscError::ReadFailed;
        return nullptr;
    }
    std::unique_ptr<VideoCdDisc> disc(new VideoCdDisc);
    disc->m_source = source;
    disc->m_link = std::move(link);
    disc->m_cdio = cdio;
    disc->m_lastLsn = lastSectorOf(cdio, disc->m_link.get());
    return disc;
}

std::unique_ptr<VideoCdDisc> VideoCdDisc::open(const QByteArray& source, DiscError* error, int waitMs)
{
    quietLibraries();
    std::unique_ptr<DiscImageLink> link;
    *error = prepareSource(source, waitMs, &link);
    if (*error != DiscError::None)
        return nullptr;
    QByteArray name = link ? link->path() : source;
    vcdinfo_obj_t* vcd = nullptr;
    char* names[] = {name.data()};
    const vcdinfo_open_return_t opened = vcdinfo_open(&vcd, names, driverFor(name), nullptr);
    if (opened != VCDINFO_OPEN_VCD || !vcd) {
        // Tell an unreadable image from a readable disc of another kind.
        CdIo_t* plain = cdio_open(name.constData(), driverFor(name));
        // A disc too short to hold a file system is no readable disc.
        const bool readable = plain && lastSectorOf(plain, link.get()) > 16;
        *error = readable ? DiscError::NotVideoCD : link ? DiscError::BadImage : DiscError::ReadFailed;
        if (plain)
            cdio_destroy(plain);
        return nullptr;
    }
    std::unique_ptr<VideoCdDisc> disc(new VideoCdDisc);
    disc->m_source = source;
    disc->m_link = std::move(link);
    disc->m_vcd = vcd;
    disc->m_cdio = vcdinfo_get_cd_image(vcd);
    disc->m_lastLsn = disc->m_cdio ? lastSectorOf(static_cast<CdIo_t*>(disc->m_cdio), disc->m_link.get()) : 0;
    if (!disc->m_cdio || disc->tracks().isEmpty()) {
        *error = DiscError::NotVideoCD;
        return nullptr;
    }
    return disc;
}

namespace {
struct Entry {
    QByteArray name;
    bool folder = false;
    DiscFile file;
};

QList<Entry> readFolder(CdIo_t* cdio, const QByteArray& folder, std::uint32_t lastLsn)
{
    QList<Entry> entries;
    CdioList_t* list = iso9660_fs_readdir(cdio, folder.constData());
    if (!list)
        return entries;
    for (CdioListNode_t* node = _cdio_list_begin(list); node; node = _cdio_list_node_next(node)) {
        const auto* st = static_cast<const iso9660_stat_t*>(_cdio_list_node_data(node));
        Entry e;
        e.name = recordName(st->filename);
        // Hidden entries and the folder's own links are left out.
        if (e.name.isEmpty() || e.name.startsWith('.'))
            continue;
        e.folder = st->type == iso9660_stat_s::_STAT_DIR;
        e.file.lsn = std::uint32_t(st->lsn);
        e.file.form2 = st->b_xa && (uint16_from_be(st->xa.attributes) & XA_ATTR_MODE2FORM2);
        e.file.sectors = st->secsize;
        // A damaged record must not send the reader past the disc.
        if (lastLsn == 0 || e.file.lsn > lastLsn)
            e.file.sectors = 0;
        else
            e.file.sectors = std::min<std::uint32_t>(e.file.sectors, lastLsn - e.file.lsn + 1);
        e.file.size = e.file.form2 ? std::uint64_t(e.file.sectors) * form2Bytes
                                   : std::min<std::uint64_t>(st->size, std::uint64_t(e.file.sectors) * form1Bytes);
        entries.append(e);
    }
    iso9660_filelist_free(list);
    return entries;
}
} // namespace

std::optional<DiscFile> VideoCdDisc::find(const QByteArray& path)
{
    auto* cdio = static_cast<CdIo_t*>(m_cdio);
    if (!cdio)
        return std::nullopt;
    const QList<QByteArray> parts = path.split('/');
    QByteArray folder = "/";
    QByteArray found;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].isEmpty())
            continue;
        const bool last = i == parts.size() - 1;
        const QList<Entry> entries = readFolder(cdio, folder, m_lastLsn);
        // The exact name first, then one that differs only in case.
        auto match = std::find_if(entries.cbegin(), entries.cend(), [&](const Entry& e) { return e.name == parts[i]; });
        if (match == entries.cend())
            match = std::find_if(entries.cbegin(), entries.cend(),
                                 [&](const Entry& e) { return lower(e.name) == lower(parts[i]); });
        if (match == entries.cend() || match->folder == last)
            return std::nullopt;
        if (last) {
            DiscFile file = match->file;
            file.path = folder + match->name;
            return file;
        }
        folder += match->name + '/';
    }
    return std::nullopt;
}

QList<DiscFile> VideoCdDisc::tracks()
{
    QList<DiscFile> tracks;
    auto* cdio = static_cast<CdIo_t*>(m_cdio);
    if (!cdio)
        return tracks;
    for (const Entry& root : readFolder(cdio, "/", m_lastLsn)) {
        if (!root.folder || lower(root.name) != "mpegav")
            continue;
        const QByteArray folder = '/' + root.name + '/';
        for (const Entry& e : readFolder(cdio, folder, m_lastLsn)) {
            if (e.folder || extensionOf(e.name) != ".dat" || e.file.sectors == 0)
                continue;
            DiscFile file = e.file;
            file.path = folder + e.name;
            tracks.append(file);
        }
        break;
    }
    return tracks;
}

QList<QByteArray> VideoCdDisc::trackNames()
{
    QList<QByteArray> names;
    for (const DiscFile& f : tracks())
        names.append(m_source + f.path);
    return names;
}

bool VideoCdDisc::readSectors(std::uint32_t lsn, std::uint32_t count, bool form2, char* out)
{
    auto* cdio = static_cast<CdIo_t*>(m_cdio);
    if (!cdio || count == 0 || std::uint64_t(lsn) + count - 1 > m_lastLsn)
        return false;
    if (!form2)
        return cdio_read_data_sectors(cdio, out, lsn, form1Bytes, count) == DRIVER_OP_SUCCESS;
    // Raw Mode 2 sectors: an 8-byte subheader, the data, 4 bytes of check.
    QByteArray raw(qsizetype(count) * M2RAW_SECTOR_SIZE, Qt::Uninitialized);
    if (cdio_read_mode2_sectors(cdio, raw.data(), lsn, true, count) != DRIVER_OP_SUCCESS)
        return false;
    for (std::uint32_t i = 0; i < count; ++i)
        std::memcpy(out + std::size_t(i) * form2Bytes, raw.constData() + std::size_t(i) * M2RAW_SECTOR_SIZE + 8,
                    form2Bytes);
    return true;
}

DiscFileReader::DiscFileReader(std::unique_ptr<VideoCdDisc> disc, DiscFile file)
    : m_disc(std::move(disc))
    , m_file(std::move(file))
    , m_bytesPerSector(m_file.form2 ? form2Bytes : form1Bytes)
{
}

bool DiscFileReader::fill(std::uint32_t sector)
{
    // About a second of a Video CD's data per read.
    constexpr std::uint32_t chunkSectors = 64;
    const std::uint32_t count = std::min(chunkSectors, m_file.sectors - sector);
    m_chunk.resize(qsizetype(count) * m_bytesPerSector);
    if (!m_disc->readSectors(m_file.lsn + sector, count, m_file.form2, m_chunk.data())) {
        m_chunkCount = 0;
        return false;
    }
    m_chunkFirst = sector;
    m_chunkCount = count;
    return true;
}

std::int64_t DiscFileReader::read(char* buffer, std::uint64_t n)
{
    if (m_offset >= m_file.size || n == 0)
        return 0;
    const auto sector = std::uint32_t(m_offset / m_bytesPerSector);
    if (sector < m_chunkFirst || sector >= m_chunkFirst + m_chunkCount) {
        if (!fill(sector))
            return -1;
    }
    const std::uint64_t chunkStart = std::uint64_t(m_chunkFirst) * m_bytesPerSector;
    const std::uint64_t within = m_offset - chunkStart;
    const std::uint64_t available = std::min<std::uint64_t>(std::uint64_t(m_chunk.size()) - within, m_file.size - m_offset);
    const std::uint64_t take = std::min(n, available);
    std::memcpy(buffer, m_chunk.constData() + within, take);
    m_offset += take;
    return std::int64_t(take);
}

bool DiscFileReader::seek(std::uint64_t offset)
{
    if (offset > m_file.size)
        return false;
    m_offset = offset;
    return true;
}
