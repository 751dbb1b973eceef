#include "disc/videocddisc.h"

#include "widgets/filedrop.h"
#include "disc/readat.h"
#include "disc/cuesheet.h"
#include "disc/imagelayout.h"
#include "disc/discreader.h"
#include "disc/drives.h"
#include "platform/backgroundjob.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// The longest the disc reader may take: an image is read in a moment, a
// drive may have to retry scratched sectors.
constexpr int imageReaderMs = 10000;
constexpr int driveReaderMs = 20000;

// Made once and never destroyed: the Video CD search, on a thread nobody
// waits for, may look at it while the program ends.
struct StandIn {
    std::mutex mutex;
    QByteArray device;
    QByteArray image;
};

StandIn& standIn()
{
    static StandIn& s = *new StandIn;
    return s;
}

struct Stall {
    std::mutex mutex;
    std::function<void()> stall;
};

Stall& sectorReadStall()
{
    static Stall& s = *new Stall;
    return s;
}

void stallIfTold()
{
    Stall& s = sectorReadStall();
    std::function<void()> stall;
    {
        std::lock_guard lock(s.mutex);
        stall = s.stall;
    }
    if (stall)
        stall();
}

QByteArray standInImageFor(const QByteArray& device)
{
    StandIn& s = standIn();
    std::lock_guard lock(s.mutex);
    return !s.device.isEmpty() && s.device == device ? s.image : QByteArray();
}

QByteArray extensionOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    const qsizetype dot = path.lastIndexOf('.');
    return dot > slash ? path.mid(dot).toLower() : QByteArray();
}

bool isOpticalDrive(const QByteArray& path, const struct stat& st)
{
    return (S_ISBLK(st.st_mode) && IsOpticalDeviceName(path)) || !standInImageFor(path).isEmpty();
}

// Opens a file for reading only when it is a regular file: a device, a pipe
// or a folder could block the reader or make it read the wrong thing.
int openRegularFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// Waits, bounded, until the drive holds a readable disc.
DiscError waitForDisc(const QByteArray& device, int waitMs)
{
    const int fd = ::open(device.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOMEDIUM ? DiscError::NoDisc : DiscError::ReadFailed;
    const QDeadlineTimer deadline(waitMs);
    // Nor is a drive waited for once no one wants what is read from it.
    const std::stop_token stop = BackgroundJob::currentStop();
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
        if (deadline.hasExpired() || stop.stop_requested())
            break;
        QThread::msleep(100);
    }
    ::close(fd);
    return result;
}

} // namespace

// A source checked before anything reads it: an optical drive that holds a
// disc, or an image whose data file is open.
struct VideoCdDisc::Source {
    ~Source()
    {
        if (dataFd >= 0)
            ::close(dataFd);
    }
    QByteArray device;    // of a drive; empty for an image
    QByteArray image;     // the image file read for the source
    bool cue = false;
    QByteArray sheet;     // a cue sheet's text
    int dataFd = -1;
    std::uint64_t dataSize = 0;
};

namespace {
using Source = VideoCdDisc::Source;

DiscError prepare(const QByteArray& source, int waitMs, Source& prepared)
{
    struct stat st {};
    if (::stat(source.constData(), &st) != 0)
        return DiscError::NotFound;
    prepared.image = standInImageFor(source);
    if (prepared.image.isEmpty()) {
        if (isOpticalDrive(source, st)) {
            prepared.device = source;
            return waitForDisc(source, waitMs);
        }
        if (!S_ISREG(st.st_mode) || !IsDiscImageName(source))
            return DiscError::BadImage;
        prepared.image = source;
    }
    QByteArray data = prepared.image;
    prepared.cue = extensionOf(prepared.image) == ".cue";
    if (prepared.cue) {
        const int fd = openRegularFile(prepared.image);
        if (fd < 0)
            return DiscError::BadImage;
        struct stat sheetStat {};
        if (::fstat(fd, &sheetStat) == 0 && sheetStat.st_size <= maxCueSheetSize) {
            prepared.sheet.resize(sheetStat.st_size);
            const ssize_t n = ::read(fd, prepared.sheet.data(), std::size_t(prepared.sheet.size()));
            prepared.sheet.resize(n < 0 ? 0 : n);
        }
        ::close(fd);
        const std::optional<CueSheet> sheet = ParseCueSheet(prepared.image, prepared.sheet);
        if (!sheet)
            return DiscError::BadImage;
        data = sheet->dataFile;
    }
    prepared.dataFd = openRegularFile(data);
    if (prepared.dataFd < 0)
        return prepared.cue ? DiscError::BadDataFile : DiscError::BadImage;
    struct stat dataStat {};
    if (::fstat(prepared.dataFd, &dataStat) != 0)
        return DiscError::ReadFailed;
    prepared.dataSize = std::uint64_t(dataStat.st_size);
    return DiscError::None;
}

// What the disc reader says of a prepared source: the tracks of a Video
// CD, or the one file at path, with its entry points when asked. Its
// answer is checked as the disc would be.
std::optional<DiscAnswer> ask(const Source& source, const QByteArray& path, DiscError* error, bool entries = false)
{
    // The reader reads the sheet for itself; the data file it is given is
    // the one checked here, whatever the sheet says by then.
    const bool drive = source.dataFd < 0;
    const QList<QByteArray> kind = drive ? QList<QByteArray>{"drive", source.device}
        : source.cue                     ? QList<QByteArray>{"cue", source.image}
                                         : QList<QByteArray>{"nrg", source.image};
    QList<QByteArray> arguments = kind;
    if (!path.isEmpty())
        arguments.append(path);
    if (!path.isEmpty() && entries)
        arguments.append("entries");
    std::optional<DiscAnswer> answer
        = RunDiscReader(arguments, source.dataFd, drive ? driveReaderMs : imageReaderMs);
    // A reader that crashed or gave up tells no more than that the disc is
    // of no use.
    *error = drive ? DiscError::NotVideoCD : DiscError::BadImage;
    if (!answer)
        return std::nullopt;
    if (answer->error != DiscError::None) {
        *error = answer->error;
        return std::nullopt;
    }
    for (DiscFile& f : answer->files) {
        // Files of an image are read where the reader placed them, within
        // the data file; files of a drive are read by their sectors.
        if (drive ? f.stride != 0 : (f.stride == 0 || !FitToDataFile(f, source.dataSize)))
            return std::nullopt;
    }
    if (answer->files.isEmpty() || (!path.isEmpty() && answer->files.size() != 1)
        || answer->files.size() > maxDiscTracks)
        return std::nullopt;
    *error = DiscError::None;
    return answer;
}
} // namespace

void SetSectorReadStall(std::function<void()> stall)
{
    Stall& s = sectorReadStall();
    std::lock_guard lock(s.mutex);
    s.stall = std::move(stall);
}

void SetDriveStandIn(const QByteArray& device, const QByteArray& image)
{
    StandIn& s = standIn();
    std::lock_guard lock(s.mutex);
    s.device = image.isEmpty() ? QByteArray() : device;
    s.image = image;
}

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

std::optional<DiscName> MountedDiscName(const QByteArray& path)
{
    MountedDrive holder;
    for (const MountedDrive& d : MountedDrives())
        if ((path + '/').startsWith(d.root) && d.root.size() > holder.root.size())
            holder = d;
    struct stat st {};
    if (holder.root.isEmpty() || !IsOpticalDeviceName(holder.device) || ::stat(holder.device.constData(), &st) != 0
        || !S_ISBLK(st.st_mode))
        return std::nullopt;
    return DiscName{holder.device, path.mid(holder.root.size() - 1)};
}

bool MovieFileExists(const QByteArray& path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) == 0)
        return S_ISREG(st.st_mode);
    return SplitDiscName(path).has_value();
}

QList<QByteArray> PlayableDroppedFiles(const QMimeData* data)
{
    QList<QByteArray> names = DroppedFileNames(data);
    names.removeIf([](const QByteArray& name) { return !MovieFileExists(name); });
    return names;
}

VideoCdDisc::VideoCdDisc() = default;

VideoCdDisc::~VideoCdDisc()
{
    if (m_cdio)
        cdio_destroy(static_cast<CdIo_t*>(m_cdio));
    if (m_dataFd >= 0)
        ::close(m_dataFd);
}

namespace {
// Quiets the device access of libcdio: a player tells its user through its own messages.
void quietLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { cdio_log_set_handler([](cdio_log_level_t, const char*) {}); });
}
} // namespace

std::unique_ptr<VideoCdDisc> VideoCdDisc::reading(const QByteArray& source, Source& prepared, DiscError* error)
{
    std::unique_ptr<VideoCdDisc> disc(new VideoCdDisc);
    disc->m_source = source;
    if (prepared.dataFd >= 0) {
        // The very file the reader was given.
        disc->m_dataFd = prepared.dataFd;
        prepared.dataFd = -1;
        return disc;
    }
    // The drive's device only; its disc's structure is the reader's to read.
    quietLibrary();
    disc->m_cdio = cdio_open(source.constData(), DRIVER_LINUX);
    if (!disc->m_cdio) {
        *error = DiscError::ReadFailed;
        return nullptr;
    }
    return disc;
}

std::unique_ptr<VideoCdDisc> VideoCdDisc::openForReading(const QByteArray& source, DiscError* error, int waitMs)
{
    Source prepared;
    *error = prepare(source, waitMs, prepared);
    if (*error != DiscError::None)
        return nullptr;
    return reading(source, prepared, error);
}

std::unique_ptr<VideoCdDisc> VideoCdDisc::open(const QByteArray& source, DiscError* error, int waitMs)
{
    Source prepared;
    *error = prepare(source, waitMs, prepared);
    if (*error != DiscError::None)
        return nullptr;
    const std::optional<DiscAnswer> answer = ask(prepared, QByteArray(), error);
    if (!answer)
        return nullptr;
    std::unique_ptr<VideoCdDisc> disc = reading(source, prepared, error);
    if (disc) {
        disc->m_tracks = answer->files;
        disc->m_control = answer->control;
    }
    return disc;
}

std::optional<DiscFile> VideoCdDisc::findFile(const QByteArray& source, const QByteArray& path, DiscError* error,
                                              int waitMs, bool entryPoints)
{
    Source prepared;
    *error = prepare(source, waitMs, prepared);
    if (*error != DiscError::None)
        return std::nullopt;
    if (path.isEmpty() || !path.startsWith('/')) {
        *error = DiscError::NotFound;
        return std::nullopt;
    }
    const std::optional<DiscAnswer> answer = ask(prepared, path, error, entryPoints);
    if (!answer)
        return std::nullopt;
    return answer->files.first();
}

std::optional<DiscFile> VideoCdDisc::find(const QByteArray& path)
{
    DiscError error = DiscError::None;
    return findFile(m_source, path, &error);
}

QList<QByteArray> VideoCdDisc::trackNames() const
{
    QList<QByteArray> names;
    for (const DiscFile& f : m_tracks)
        names.append(m_source + f.path);
    return names;
}

bool VideoCdDisc::readSectors(const DiscFile& file, std::uint32_t first, std::uint32_t count, char* out)
{
    if (count == 0 || first >= file.sectors || count > file.sectors - first)
        return false;
    stallIfTold();
    const std::uint32_t bytes = file.bytesPerSector();
    if (m_dataFd >= 0) {
        if (file.stride < bytes)
            return false;
        // The run in one read, then each sector's data moved together.
        const std::uint64_t start = file.offset + std::uint64_t(first) * file.stride;
        const std::uint64_t span = std::uint64_t(count - 1) * file.stride + bytes;
        if (file.stride == bytes)
            return ReadAt(m_dataFd, out, span, start);
        const auto run = std::make_unique_for_overwrite<char[]>(span);
        if (!ReadAt(m_dataFd, run.get(), span, start))
            return false;
        for (std::uint32_t i = 0; i < count; ++i)
            std::memcpy(out + std::size_t(i) * bytes, run.get() + std::size_t(i) * file.stride, bytes);
        return true;
    }
    auto* cdio = static_cast<CdIo_t*>(m_cdio);
    if (!cdio || file.stride != 0)
        return false;
    const lsn_t lsn = lsn_t(file.lsn + first);
    if (!file.form2)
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

// The disc, and the one read under way: the reader waits for it until it
// ends or the reading is cancelled.
struct DiscFileReader::Reading {
    std::shared_ptr<VideoCdDisc> disc;
    std::mutex mutex;
    std::condition_variable changed;
    bool cancelled = false;
};

namespace {
struct SectorsRead {
    QByteArray bytes;
    bool done = false;
    bool read = false;
};
} // namespace

DiscFileReader::DiscFileReader(std::unique_ptr<VideoCdDisc> disc, DiscFile file)
    : m_reading(std::make_shared<Reading>())
    , m_file(std::move(file))
    , m_bytesPerSector(m_file.bytesPerSector())
{
    m_reading->disc = std::move(disc);
}

DiscFileReader::~DiscFileReader()
{
    cancel();
}

void DiscFileReader::cancel()
{
    std::lock_guard lock(m_reading->mutex);
    m_reading->cancelled = true;
    m_reading->changed.notify_all();
}

bool DiscFileReader::fill(std::uint32_t sector)
{
    m_chunkCount = 0;
    if (!m_reading->disc)
        return false;
    // About a second of a Video CD's data per read.
    constexpr std::uint32_t chunkSectors = 64;
    const std::uint32_t count = std::min(chunkSectors, m_file.sectors - sector);
    auto run = std::make_shared<SectorsRead>();
    run->bytes.resize(qsizetype(count) * m_bytesPerSector);
    {
        std::lock_guard lock(m_reading->mutex);
        if (m_reading->cancelled)
            return false;
    }
    std::thread([reading = m_reading, run, file = m_file, sector, count] {
        const bool read = reading->disc->readSectors(file, sector, count, run->bytes.data());
        std::lock_guard lock(reading->mutex);
        run->read = read;
        run->done = true;
        reading->changed.notify_all();
    }).detach();
    std::unique_lock lock(m_reading->mutex);
    m_reading->changed.wait(lock, [&] { return run->done || m_reading->cancelled; });
    // A read given up leaves its thread to the drive: no other read starts
    // on the disc while it may still be in one.
    if (!run->done || !run->read)
        return false;
    m_chunk = std::move(run->bytes);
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
