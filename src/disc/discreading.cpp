#include "disc/discreading.h"
#include "disc/readat.h"
#include "disc/controlreading.h"
#include "disc/cuesheet.h"
#include "disc/entriesfile.h"
#include "disc/entrytimes.h"
#include "disc/nrglayout.h"

#include <cdio/bytesex.h>
#include <cdio/cdio.h>
#include <cdio/iso9660.h>
#include <cdio/logging.h>
#include <cdio/xa.h>
#include <libvcd/info.h>
#include <libvcd/logging.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A folder of a Video CD takes a sector or two; a folder that claims more
// than this is a damaged one, whose reading would only cost memory.
constexpr std::uint64_t maxFolderBytes = 1024 * 1024;
constexpr std::uint32_t firstDescriptor = 16;
constexpr std::uint32_t maxDescriptors = 64;
// Timing a track's entry points reads a few sectors at each; a slow drive
// gives up the reading in time and places the rest by the rate of the others.
constexpr int entryTimingMs = 6000;

// The folders that hold the movie tracks: a Video CD's, then a Super Video CD's.
struct TrackFolder {
    const char* name;
    const char* extension;
};
constexpr TrackFolder trackFolders[] = {{"MPEGAV", ".dat"}, {"MPEG2", ".mpg"}};
// Where either kind lists its entry points.
constexpr const char* entriesFiles[] = {"/VCD/ENTRIES.VCD", "/SVCD/ENTRIES.SVD"};

// What the checks before the libraries' walk found out about the volume.
struct Volume {
    std::uint32_t lastLsn = 0;        // the last sector the disc has
    std::uint32_t descriptorsEnd = 0; // the sector that ends the volume descriptors
    std::uint32_t sectors = 0;        // the volume's size
};

enum class Check { Sound, Damaged, Unreadable };

struct Entry {
    QByteArray name;
    bool folder = false;
    std::uint64_t recordedSize = 0;    // bytes, as the directory records say
    std::uint64_t recordedSectors = 0; // the sectors they claim
    // Claims what no disc can hold, or sections that do not follow each other.
    bool damaged = false;
    DiscFile file;
};

std::uint32_t littleEndian32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

QByteArray extensionOf(const QByteArray& name)
{
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QByteArray() : name.mid(dot).toLower();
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

bool soundFolder(const Volume& volume, std::uint32_t lsn, std::uint64_t bytes)
{
    const std::uint64_t sectors = (bytes + ISO_BLOCKSIZE - 1) / ISO_BLOCKSIZE;
    return bytes > 0 && bytes <= maxFolderBytes && lsn > volume.descriptorsEnd && lsn < volume.sectors
        && sectors <= volume.sectors - lsn;
}

// The volume descriptors, read by us: the root folder must lie in the
// volume, past its descriptors, and be of a size a folder can have.
Check checkVolume(CdIo_t* cdio, Volume& volume)
{
    const lsn_t last = cdio_get_disc_last_lsn(cdio);
    volume.lastLsn = last == CDIO_INVALID_LSN || last < 0 ? 0 : std::uint32_t(last);
    unsigned char sector[ISO_BLOCKSIZE];
    std::uint32_t rootLsn = 0;
    std::uint64_t rootBytes = 0;
    bool primary = false;
    for (std::uint32_t lsn = firstDescriptor; lsn < firstDescriptor + maxDescriptors; ++lsn) {
        if (cdio_read_data_sectors(cdio, sector, lsn, ISO_BLOCKSIZE, 1) != DRIVER_OP_SUCCESS
            || std::memcmp(sector + 1, "CD001", 5) != 0)
            return lsn == firstDescriptor ? Check::Unreadable : Check::Damaged;
        const unsigned type = sector[0];
        if (type == 1 && !primary) {
            primary = true;
            volume.sectors = littleEndian32(sector + 80);
            // The root's directory record: its length, then its extent and size.
            const unsigned char* root = sector + 156;
            if (root[0] < 34)
                return Check::Damaged;
            rootLsn = littleEndian32(root + 2);
            rootBytes = littleEndian32(root + 10);
        }
        if (type == 255) {
            volume.descriptorsEnd = lsn;
            if (!primary)
                return Check::Unreadable;
            return soundFolder(volume, rootLsn, rootBytes) ? Check::Sound : Check::Damaged;
        }
    }
    return Check::Damaged;
}

std::optional<QList<Entry>> readFolder(CdIo_t* cdio, const QByteArray& folder, const Volume& volume)
{
    CdioList_t* list = iso9660_fs_readdir(cdio, folder.constData());
    if (!list)
        return std::nullopt;
    QList<Entry> entries;
    for (CdioListNode_t* node = _cdio_list_begin(list); node; node = _cdio_list_node_next(node)) {
        const auto* st = static_cast<const iso9660_stat_t*>(_cdio_list_node_data(node));
        // A record the library could not make sense of is left out.
        if (!st)
            continue;
        Entry e;
        e.name = recordName(st->filename);
        // Hidden entries and the folder's own links are left out.
        if (e.name.isEmpty() || e.name.startsWith('.'))
            continue;
        e.folder = st->type == iso9660_stat_s::_STAT_DIR;
        e.recordedSize = st->size;
        e.recordedSectors = st->secsize;
        e.damaged = st->lsn < 0;
        e.file.lsn = std::uint32_t(st->lsn);
        e.file.form2 = st->b_xa && (uint16_from_be(st->xa.attributes) & XA_ATTR_MODE2FORM2);
        // A file larger than one extent is recorded in sections, one record
        // each under the same name, in order: one file when each section
        // takes whole sectors and the next starts where it ends.
        Entry* whole = entries.isEmpty() ? nullptr : &entries.last();
        if (whole && !e.folder && !whole->folder && whole->name == e.name) {
            const bool follows = !e.damaged && e.file.form2 == whole->file.form2
                && whole->recordedSize % ISO_BLOCKSIZE == 0
                && std::uint64_t(whole->file.lsn) + whole->recordedSectors == e.file.lsn;
            whole->damaged = whole->damaged || !follows;
            whole->recordedSize += e.recordedSize;
            whole->recordedSectors += e.recordedSectors;
            continue;
        }
        entries.append(e);
    }
    iso9660_filelist_free(list);
    for (Entry& e : entries) {
        // A claim past the end of the longest disc is damage; a file past the
        // end of this disc (an image cut short) has only what the disc has.
        e.damaged = e.damaged || std::uint64_t(e.file.lsn) + e.recordedSectors > maxDiscSectors;
        if (e.damaged || volume.lastLsn == 0 || e.file.lsn > volume.lastLsn)
            e.file.sectors = 0;
        else
            e.file.sectors = std::uint32_t(std::min<std::uint64_t>(e.recordedSectors, volume.lastLsn - e.file.lsn + 1));
        e.file.size = e.file.form2 ? std::uint64_t(e.file.sectors) * form2Bytes
                                   : std::min<std::uint64_t>(e.recordedSize, std::uint64_t(e.file.sectors) * form1Bytes);
    }
    return entries;
}

// The exact name first, then one that differs only in case.
const Entry* entryNamed(const QList<Entry>& entries, const QByteArray& name)
{
    for (const Entry& e : entries)
        if (e.name == name)
            return &e;
    for (const Entry& e : entries)
        if (e.name.toLower() == name.toLower())
            return &e;
    return nullptr;
}

DiscAnswer failure(DiscError error)
{
    DiscAnswer answer;
    answer.error = error;
    return answer;
}

// The player reads an image's files by the places given here, without the
// libraries: the first sector of each file, read both ways, must agree.
bool placesAgree(CdIo_t* cdio, int dataFd, const DiscFile& file)
{
    if (file.sectors == 0)
        return true;
    char ours[M2RAW_SECTOR_SIZE];
    char theirs[M2RAW_SECTOR_SIZE];
    const char* data = theirs;
    if (file.form2) {
        if (cdio_read_mode2_sector(cdio, theirs, lsn_t(file.lsn), true) != DRIVER_OP_SUCCESS)
            return true; // nothing to compare with
        data = theirs + CDIO_CD_SUBHEADER_SIZE;
    } else if (cdio_read_data_sectors(cdio, theirs, lsn_t(file.lsn), ISO_BLOCKSIZE, 1) != DRIVER_OP_SUCCESS) {
        return true;
    }
    return ReadAt(dataFd, ours, file.bytesPerSector(), file.offset)
        && std::memcmp(ours, data, file.bytesPerSector()) == 0;
}

struct OpenedDisc {
    ~OpenedDisc()
    {
        if (cdio)
            cdio_destroy(cdio);
    }
    CdIo_t* cdio = nullptr;
    ImageLayout layout;
};

driver_id_t driverOf(DiscRequest::Kind kind)
{
    switch (kind) {
    case DiscRequest::CueImage:
        return DRIVER_BINCUE;
    case DiscRequest::NrgImage:
        return DRIVER_NRG;
    case DiscRequest::Drive:
        break;
    }
    return DRIVER_LINUX;
}

// The files of the answer placed in the image, each checked against the
// libraries' own reading of it.
bool placeFiles(const DiscRequest& request, const OpenedDisc& disc, QList<DiscFile>& files)
{
    if (request.kind == DiscRequest::Drive)
        return true;
    for (DiscFile& f : files) {
        if (!PlaceInImage(disc.layout, f)) {
            // Its sectors are not in the image: a file with nothing to read.
            f.sectors = 0;
            f.size = 0;
            f.offset = 0;
            f.stride = f.bytesPerSector();
        }
        if (!placesAgree(disc.cdio, request.dataFd, f))
            return false;
    }
    return true;
}

// One file by its path, on any disc with a file system.
DiscAnswer fileAt(const QByteArray& path, CdIo_t* cdio, const Volume& volume, DiscError damaged)
{
    const QList<QByteArray> parts = path.split('/');
    QByteArray folder = "/";
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].isEmpty())
            continue;
        const bool last = i == parts.size() - 1;
        const std::optional<QList<Entry>> entries = readFolder(cdio, folder, volume);
        const Entry* match = entries ? entryNamed(*entries, parts[i]) : nullptr;
        if (!match || match->folder == last)
            break;
        if (match->damaged)
            return failure(damaged);
        if (last) {
            DiscAnswer answer;
            DiscFile file = match->file;
            file.path = folder + match->name;
            answer.files.append(file);
            return answer;
        }
        if (!soundFolder(volume, match->file.lsn, match->recordedSize))
            return failure(damaged);
        folder += match->name + '/';
    }
    return failure(DiscError::NotFound);
}

// The tracks of a Video CD or Super Video CD. The folders of its root are
// checked before the Video CD library walks them.
DiscAnswer videoCdTracks(const DiscRequest& request, CdIo_t* cdio, const Volume& volume, bool readable,
                         DiscError damaged)
{
    const std::optional<QList<Entry>> root = readable ? readFolder(cdio, "/", volume) : std::nullopt;
    for (const Entry& e : root.value_or(QList<Entry>()))
        if (e.folder && !soundFolder(volume, e.file.lsn, e.recordedSize))
            return failure(damaged);
    vcdinfo_obj_t* vcd = nullptr;
    QByteArray name = request.name;
    char* names[] = {name.data()};
    const vcdinfo_open_return_t opened = vcdinfo_open(&vcd, names, driverOf(request.kind), nullptr);
    // Only what opened is closed: a failed open leaves a half-freed object.
    if (opened != VCDINFO_OPEN_VCD || !vcd) {
        // A disc too short to hold a file system is no readable disc.
        const bool image = request.kind != DiscRequest::Drive;
        const bool hasSectors = volume.lastLsn > firstDescriptor;
        return failure(hasSectors ? DiscError::NotVideoCD : image ? DiscError::BadImage : DiscError::ReadFailed);
    }
    vcdinfo_close(vcd);
    DiscAnswer answer;
    for (const TrackFolder& kind : trackFolders) {
        const Entry* tracks = root ? entryNamed(*root, kind.name) : nullptr;
        if (!tracks || !tracks->folder)
            continue;
        const QByteArray folder = '/' + tracks->name + '/';
        for (const Entry& e : readFolder(cdio, folder, volume).value_or(QList<Entry>())) {
            if (e.folder || extensionOf(e.name) != kind.extension)
                continue;
            if (e.damaged)
                return failure(damaged);
            if (e.file.sectors == 0)
                continue;
            DiscFile file = e.file;
            file.path = folder + e.name;
            answer.files.append(file);
        }
        if (!answer.files.isEmpty())
            break;
    }
    if (answer.files.isEmpty())
        return failure(DiscError::NotVideoCD);
    return answer;
}

// The entries file of the disc, by either name; nullopt when there is
// none or it is damaged.
std::optional<QList<DiscEntry>> entriesFile(CdIo_t* cdio, const Volume& volume)
{
    for (const char* path : entriesFiles) {
        const DiscAnswer found = fileAt(path, cdio, volume, DiscError::BadImage);
        if (found.error != DiscError::None)
            continue;
        const DiscFile& f = found.files.first();
        char sector[ISO_BLOCKSIZE];
        if (f.form2 || f.sectors == 0
            || cdio_read_data_sectors(cdio, sector, lsn_t(f.lsn), ISO_BLOCKSIZE, 1) != DRIVER_OP_SUCCESS)
            return std::nullopt;
        return ParseEntriesFile(QByteArray(sector, qsizetype(std::min<std::uint64_t>(f.size, ISO_BLOCKSIZE))));
    }
    return std::nullopt;
}

// The data of count sectors of file from its sector first on; less where
// the file ends, none where the disc cannot be read.
QByteArray readSectors(CdIo_t* cdio, const DiscFile& file, std::uint32_t first, std::uint32_t count)
{
    if (first >= file.sectors)
        return QByteArray();
    count = std::min(count, file.sectors - first);
    const lsn_t lsn = lsn_t(file.lsn + first);
    if (!file.form2) {
        QByteArray data(qsizetype(count) * form1Bytes, Qt::Uninitialized);
        if (cdio_read_data_sectors(cdio, data.data(), lsn, form1Bytes, count) != DRIVER_OP_SUCCESS)
            return QByteArray();
        return data;
    }
    // Raw Mode 2 sectors: an 8-byte subheader, the data, 4 bytes of check.
    QByteArray raw(qsizetype(count) * M2RAW_SECTOR_SIZE, Qt::Uninitialized);
    if (cdio_read_mode2_sectors(cdio, raw.data(), lsn, true, count) != DRIVER_OP_SUCCESS)
        return QByteArray();
    QByteArray data;
    data.reserve(qsizetype(count) * form2Bytes);
    for (std::uint32_t i = 0; i < count; ++i)
        data.append(raw.constData() + std::size_t(i) * M2RAW_SECTOR_SIZE + CDIO_CD_SUBHEADER_SIZE, form2Bytes);
    return data;
}

// The times of the entry points the disc lists inside file. A list with an
// entry in another track than it names is damaged, and none of it is
// believed; an entry past the disc's end names what an image cut short has
// lost, and only that entry goes.
QList<std::uint32_t> entryTimesOf(CdIo_t* cdio, const Volume& volume, const DiscFile& file)
{
    const std::optional<QList<DiscEntry>> entries = entriesFile(cdio, volume);
    if (!entries)
        return {};
    const lsn_t end = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
    QList<std::uint32_t> sectors;
    for (const DiscEntry& e : *entries) {
        if (end == CDIO_INVALID_LSN || lsn_t(e.lsn) >= end)
            continue;
        if (cdio_get_track(cdio, lsn_t(e.lsn)) != e.track)
            return {};
        if (e.lsn >= file.lsn && e.lsn - file.lsn < file.sectors)
            sectors.append(e.lsn - file.lsn);
    }
    const auto read = [cdio, &file](std::uint32_t first, std::uint32_t count) {
        return readSectors(cdio, file, first, count);
    };
    return EntryTimes(sectors, read, QDeadlineTimer(entryTimingMs));
}

// The disc's playback control, read through the disc already open: its
// files by their paths, the SEGMENT folder, the entry points it starts at.
std::optional<DiscControl> controlOf(CdIo_t* cdio, const Volume& volume, const QList<DiscFile>& tracks)
{
    const QDeadlineTimer deadline(entryTimingMs);
    ControlSource source;
    source.file = [cdio, &volume](const QByteArray& path, qsizetype most) -> std::optional<QByteArray> {
        const DiscAnswer found = fileAt(path, cdio, volume, DiscError::BadImage);
        if (found.error != DiscError::None || found.files.first().form2)
            return std::nullopt;
        const DiscFile& f = found.files.first();
        const qsizetype bytes = qsizetype(std::min<std::uint64_t>(f.size, std::uint64_t(most)));
        const QByteArray data = readSectors(cdio, f, 0, std::uint32_t((bytes + form1Bytes - 1) / form1Bytes));
        if (data.size() < bytes)
            return std::nullopt;
        return data.left(bytes);
    };
    source.folder = [cdio, &volume](const QByteArray& folder) {
        QList<DiscFile> files;
        for (const Entry& e : readFolder(cdio, folder, volume).value_or(QList<Entry>())) {
            if (e.folder)
                continue;
            DiscFile file = e.file;
            file.path = folder + e.name;
            files.append(file);
        }
        return files;
    };
    for (const DiscFile& f : tracks) {
        const track_t track = cdio_get_track(cdio, lsn_t(f.lsn));
        source.trackNumbers.append(track == CDIO_INVALID_TRACK ? 0u : unsigned(track));
    }
    source.entries = [cdio, &volume] { return entriesFile(cdio, volume); };
    source.entryTime = [cdio, &tracks, &deadline](qsizetype track, std::uint32_t sector) {
        const DiscFile& file = tracks[track];
        const auto read = [cdio, &file](std::uint32_t first, std::uint32_t count) {
            return readSectors(cdio, file, first, count);
        };
        const QList<std::uint32_t> times = EntryTimes({sector}, read, deadline);
        // An entry at the track's own start is none of its entry points.
        return times.isEmpty() ? 0u : times.first();
    };
    return ReadDiscControl(source, tracks);
}
} // namespace

std::optional<ImageLayout> ImageLayoutOf(DiscRequest::Kind kind, const QByteArray& sheet, int dataFd)
{
    struct stat st {};
    if (kind == DiscRequest::Drive || dataFd < 0 || ::fstat(dataFd, &st) != 0)
        return std::nullopt;
    if (kind == DiscRequest::NrgImage)
        return ReadNrgLayout(dataFd);
    std::optional<CueSheet> parsed = ParseCueSheet("/disc.cue", sheet);
    if (!parsed)
        return std::nullopt;
    const std::uint64_t blocks = std::uint64_t(st.st_size) / parsed->sectors.blockSize;
    parsed->sectors.count = std::uint32_t(std::min<std::uint64_t>(blocks, 0xFFFFFFFFu));
    return ImageLayout{parsed->sectors};
}

DiscAnswer ReadDisc(const DiscRequest& request)
{
    cdio_log_set_handler([](cdio_log_level_t, const char*) {});
    vcd_log_set_handler([](vcd_log_level_t, const char*) {});
    const bool image = request.kind != DiscRequest::Drive;
    const DiscError damaged = image ? DiscError::BadImage : DiscError::NotVideoCD;
    OpenedDisc disc;
    disc.layout = request.layout;
    disc.cdio = cdio_open(request.name.constData(), driverOf(request.kind));
    if (!disc.cdio)
        return failure(image ? DiscError::BadImage : DiscError::ReadFailed);
    Volume volume;
    const Check check = checkVolume(disc.cdio, volume);
    if (check == Check::Damaged)
        return failure(damaged);
    const bool one = !request.path.isEmpty();
    if (one && check == Check::Unreadable)
        return failure(DiscError::NotFound);
    DiscAnswer answer = one ? fileAt(request.path, disc.cdio, volume, damaged)
                            : videoCdTracks(request, disc.cdio, volume, check == Check::Sound, damaged);
    if (answer.error != DiscError::None)
        return answer;
    if (!placeFiles(request, disc, answer.files))
        return failure(DiscError::BadImage);
    // After placing: a file cut short by its image has its entries cut too.
    if (one && request.entries && answer.files.first().form2)
        answer.files.first().entries = entryTimesOf(disc.cdio, volume, answer.files.first());
    if (!one) {
        // Tracks with nothing to read are no tracks.
        answer.files.removeIf([](const DiscFile& f) { return f.sectors == 0; });
        if (answer.files.isEmpty())
            return failure(DiscError::NotVideoCD);
        answer.control = controlOf(disc.cdio, volume, answer.files);
    }
    return answer;
}
