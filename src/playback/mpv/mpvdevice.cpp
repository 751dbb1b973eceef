#include "playback/mpv/mpvdevice.h"
#include "playback/mpv/discstream.h"
#include "playback/mpv/localdisk.h"
#include "playback/mpv/movieprobe.h"
#include "playback/mpv/mpvconfigdialog.h"
#include "playback/mpv/mpvsettings.h"
#include "playback/video/videorenderer.h"
#include "playback/video/videosurface.h"

#include <mpv/client.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
QByteArray seconds(std::uint32_t ms)
{
    return QByteArray::number(ms / 1000.0, 'f', 3);
}

QByteArray absolutePath(const char* element)
{
    QByteArray path(element);
    if (path.startsWith('/'))
        return path;
    // Relative names are made absolute so that the engine can never read them
    // as a protocol ("x://"), an option or standard input ("-"); the folder
    // is taken as bytes, which a round trip through text could change.
    char* cwd = ::getcwd(nullptr, 0);
    const QByteArray folder = cwd ? QByteArray(cwd) : QFile::encodeName(QDir::currentPath());
    std::free(cwd);
    return folder + '/' + path;
}

MCIERROR checkFile(const QByteArray& path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return errno == EACCES ? MCIERR_FILE_READ : MCIERR_FILE_NOT_FOUND;
    // Folders would be played as a list of their files; a pipe or device
    // could block the engine forever.
    if (!S_ISREG(st.st_mode))
        return MCIERR_NOT_A_FILE;
    if (::access(path.constData(), R_OK) != 0)
        return MCIERR_FILE_READ;
    if (st.st_size == 0)
        return MCIERR_INVALID_FILE;
    return 0;
}

void setOption(mpv_handle* mpv, const char* name, const char* value)
{
    // An option this engine version lacks is no reason to refuse the movie.
    mpv_set_option_string(mpv, name, value);
}

// The engine holds still on the picture that an exact seek to ms would show:
// the first one at or after ms, less than a frame away. Seeking there would
// only decode that picture again, and makes the engine wait on its renderer.
bool showsPictureAt(mpv_handle* mpv, std::uint32_t ms)
{
    int flag = 0;
    if (mpv_get_property(mpv, "eof-reached", MPV_FORMAT_FLAG, &flag) < 0 || flag)
        return false;
    if (mpv_get_property(mpv, "seeking", MPV_FORMAT_FLAG, &flag) < 0 || flag)
        return false;
    double pos = 0;
    double fps = 0;
    if (mpv_get_property(mpv, "time-pos", MPV_FORMAT_DOUBLE, &pos) < 0
        || mpv_get_property(mpv, "container-fps", MPV_FORMAT_DOUBLE, &fps) < 0 || fps <= 0)
        return false;
    const double ahead = pos * 1000.0 - ms;
    return ahead >= 0 && ahead < 1000.0 / fps;
}

// Engines given up end on threads of their own: an engine's end waits for
// all of its threads, one that reads a disc among them, and the caller's
// window must not. The program waits for them, for a while, before it ends.
// Made once and never destroyed, as an end may come after the program's.
struct EngineEnds {
    std::mutex mutex;
    std::condition_variable changed;
    int ending = 0;
};

EngineEnds& engineEnds()
{
    static EngineEnds& ends = *new EngineEnds;
    return ends;
}

// Longest wait at the end of the program for engines still ending.
constexpr int exitWaitMs = 1500;

void waitForEngineEnds()
{
    EngineEnds& ends = engineEnds();
    std::unique_lock lock(ends.mutex);
    if (!ends.changed.wait_for(lock, std::chrono::milliseconds(exitWaitMs), [&] { return ends.ending == 0; }))
        std::fprintf(stderr, "merlodisc: %d playback engine(s) did not end in time\n", ends.ending);
}

// The engine, and the disc it reads from, which must outlive it.
void endEngine(mpv_handle* mpv, std::unique_ptr<DiscStream> disc)
{
    // Run as the application object goes, so that engines end before the program does.
    static const bool waitsAtExit = [] {
        qAddPostRoutine(waitForEngineEnds);
        return true;
    }();
    (void)waitsAtExit;
    EngineEnds& ends = engineEnds();
    {
        std::lock_guard lock(ends.mutex);
        ++ends.ending;
    }
    std::thread([mpv, disc = std::move(disc), &ends]() mutable {
        mpv_terminate_destroy(mpv);
        disc.reset();
        std::lock_guard lock(ends.mutex);
        --ends.ending;
        ends.changed.notify_all();
    }).detach();
}

// The engine's messages go to standard error from warnings up; the variable
// MERLO_MPV_LOG names another level ("info", "v", "debug").
const char* logLevel()
{
    static const QByteArray level = [] {
        const QByteArray wanted = qgetenv("MERLO_MPV_LOG");
        return wanted.isEmpty() ? QByteArray("warn") : wanted;
    }();
    return level.constData();
}
} // namespace

MpvDevice::MpvDevice(QByteArray typeName, QByteArray product)
    : m_type(std::move(typeName))
    , m_product(std::move(product))
{
    m_openTimer.setSingleShot(true);
    m_openTimer.setInterval(timeoutMs);
    QObject::connect(&m_openTimer, &QTimer::timeout, &m_bridge, [this] {
        if (m_openDone)
            finishOpen(loadError(MCIERR_DEVICE_TIMEOUT));
    });
}

MpvDevice::~MpvDevice()
{
    shutdown();
}

void MpvDevice::shutdown()
{
    // An open under way ends without a word: its caller gave it up.
    m_openDone = nullptr;
    m_openTimer.stop();
    m_examination.cancel();
    m_settingsWatch.reset();
    // The render context must go before the engine it belongs to.
    m_renderer.reset();
    if (m_mpv) {
        mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
        endEngine(std::exchange(m_mpv, nullptr), std::move(m_disc));
    }
    m_disc.reset();
    m_loaded = false;
}

int MpvDevice::endingEngines()
{
    std::lock_guard lock(engineEnds().mutex);
    return engineEnds().ending;
}

void MpvDevice::setQuietOptions()
{
    // Hardware decoders, and the drawing code that goes with them, are looked
    // for only when the settings ask for them.
    char* hwdec = mpv_get_property_string(m_mpv, "hwdec");
    if (!hwdec || qstrcmp(hwdec, "no") == 0)
        mpv_set_property_string(m_mpv, "gpu-hwdec-interop", "no");
    mpv_free(hwdec);
}

MpvDevice::Examined MpvDevice::examine(const QByteArray& path)
{
    Examined examined;
    examined.path = path;
    // Video CD tracks and disc images are read by a reader of our own.
    examined.disc = DiscStream::forElement(path, &examined.error);
    if (examined.error || examined.disc)
        return examined;
    if ((examined.error = checkFile(path)))
        return examined;
    examined.localDisk = OnLocalDisk(path);
    examined.probe = probeMovieFile(path);
    switch (examined.probe.verdict) {
    case MovieProbe::Movie:
        examined.lengthGuessed = !movieTellsItsLength(path, examined.probe.format, lengthProbeMs);
        break;
    case MovieProbe::NoMovie:
        examined.error = MCIERR_INVALID_FILE;
        break;
    case MovieProbe::Unreadable:
        examined.error = MCIERR_FILE_READ;
        break;
    }
    return examined;
}

MCIERROR MpvDevice::open(const mci::Open& open)
{
    const char* element = open.element;
    if (element && !*element)
        return MCIERR_FILE_NOT_FOUND;
    if (!element) {
        // The device type alone: capabilities, product, settings. Its engine
        // starts only for the settings dialog, which lists the sound outputs.
        m_typeAlone = true;
        return 0;
    }
    Examined examined = examine(absolutePath(element));
    if (examined.error)
        return examined.error;
    if (MCIERROR err = startEngine(examined)) {
        shutdown();
        return err;
    }
    if (MCIERROR err = loadError(waitUntil([this] { return loadState(); }))) {
        shutdown();
        return err;
    }
    loaded();
    return 0;
}

MCIERROR MpvDevice::openNotify(const mci::Open& open, MciOpenDone done)
{
    const char* element = open.element;
    if (!element)
        return MciDevice::openNotify(open, std::move(done));
    if (!*element)
        return MCIERR_FILE_NOT_FOUND;
    // The name is made absolute now, against the folder the caller stands in.
    const QByteArray path = absolutePath(element);
    m_openDone = std::move(done);
    // Not waited for: a drive that hangs keeps only the job's thread, and a
    // device closed meanwhile hears nothing from it.
    m_examination.start([path] { return examine(path); }, [this](Examined examined) { this->examined(std::move(examined)); });
    return 0;
}

MCIERROR MpvDevice::startEngine(Examined& examined)
{
    m_disc = std::move(examined.disc);
    m_lengthGuessed = examined.lengthGuessed;
    // The engine starts only where numbers are written the C way: each
    // program that plays sets that in its main(), before any thread starts.
    m_mpv = mpv_create();
    if (!m_mpv)
        return MCIERR_DRIVER_INTERNAL;

    // A plain movie player: no user configuration, scripts, key bindings,
    // on-screen display, network helpers, or files found beside the movie.
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"config", "no"}, {"load-scripts", "no"}, {"ytdl", "no"}, {"osc", "no"},
             {"load-stats-overlay", "no"}, {"load-osd-console", "no"}, {"load-auto-profiles", "no"},
             {"input-default-bindings", "no"}, {"input-vo-keyboard", "no"}, {"terminal", "no"},
             {"resume-playback", "no"}, {"save-position-on-quit", "no"}, {"autoload-files", "no"},
             {"sub-auto", "no"}, {"audio-file-auto", "no"}, {"cover-art-auto", "no"},
             {"load-unsafe-playlists", "no"}, {"access-references", "no"}, {"ordered-chapters", "no"},
             {"prefetch-playlist", "no"}, {"audio-display", "no"}, {"osd-level", "0"}, {"osd-on-seek", "no"},
             {"osd-bar", "no"}, {"idle", "yes"}, {"keep-open", "always"}, {"pause", "yes"},
             {"keepaspect", "no"}, {"hr-seek", "yes"}, {"vo", "libmpv"},
             // Without a working sound output the sound is not decoded at all.
             {"audio-fallback-to-null", "no"},
             {"stop-screensaver", "no"}}) {
        setOption(m_mpv, name, value);
    }
    const MpvSettings settings = MpvSettings::load(m_type);
    applyMpvSettings(m_mpv, settings);
    // Whoever shows the type's volume hears it from the movie that opens.
    tellMciTypeAudio(m_type, std::uint32_t(settings.volume), settings.mute);

    if (mpv_initialize(m_mpv) < 0 || (m_disc && !m_disc->attach(m_mpv)))
        return MCIERR_DRIVER_INTERNAL;
    setQuietOptions();
    // MPEG-1 and MPEG-2 pictures (Video CD tracks among them) decode in a
    // fraction of their time on one thread; spread over several, every frame
    // costs hand-overs between them.
    if (m_disc || examined.probe.format == "mpeg" || examined.probe.format == "mpegvideo") {
        mpv_set_property_string(m_mpv, "vd-lavc-threads", "1");
        // Most pictures of a program stream carry no time of their own, and
        // the demuxer seeks to the group of pictures after the place asked
        // for: a played range then starts up to half a second late, and one
        // inside a single group plays nothing. Seeking the demuxer earlier
        // lets the exact seek decode its way to the place.
        mpv_set_property_string(m_mpv, "hr-seek-demuxer-offset", "0.5");
    }
    // A file on a local disk is read on the engine's own thread when it
    // needs it: a reading thread ahead of it only adds hand-overs to every
    // picture. Discs, drives and network shares keep it, so that a slow
    // read never holds the engine.
    if (!m_disc && examined.localDisk)
        mpv_set_property_string(m_mpv, "demuxer-thread", "no");
    mpv_request_log_messages(m_mpv, logLevel());
    // The picture's size and the end of the file come as events. The size
    // is the one it is shown at: pixels that are not square (a Video CD's
    // 4:3, a 16:9 MPEG-2) are widened or narrowed as the stream says.
    mpv_observe_property(m_mpv, 0, "dwidth", MPV_FORMAT_INT64);
    mpv_observe_property(m_mpv, 0, "dheight", MPV_FORMAT_INT64);
    mpv_observe_property(m_mpv, 0, "eof-reached", MPV_FORMAT_FLAG);
    mpv_set_wakeup_callback(m_mpv, &MpvDevice::onWakeup, this);
    m_settingsWatch = followMpvSettings(m_mpv, m_type, settings);
    if (examined.path.isNull())
        return 0;

    m_renderer = createVideoRenderer(m_mpv);
    if (!m_renderer)
        return MCIERR_DRIVER_INTERNAL;
    m_fileLoaded = false;
    m_fileEnded = false;
    m_tracksChecked = false;
    m_eofReached = false;
    m_loadingPath = examined.path;
    const QByteArray target = m_disc ? m_disc->uri() : examined.path;
    const char* cmd[] = {"loadfile", target.constData(), "replace", nullptr};
    if (mpv_command(m_mpv, cmd) < 0)
        return MCIERR_INVALID_FILE;
    return 0;
}

std::optional<MCIERROR> MpvDevice::loadState()
{
    if (m_fileEnded) // not a movie, a list of other files, or unreadable
        return MCIERR_INVALID_FILE;
    if (!m_fileLoaded)
        return std::nullopt;
    if (!m_tracksChecked) {
        m_tracksChecked = true;
        char* vid = mpv_get_property_string(m_mpv, "vid");
        const bool hasVideo = vid && qstrcmp(vid, "no") != 0;
        mpv_free(vid);
        // A still picture is no movie either.
        int image = 0;
        const bool still = mpv_get_property(m_mpv, "current-tracks/video/image", MPV_FORMAT_FLAG, &image) >= 0 && image;
        if (!hasVideo || still)
            return MCIERR_INVALID_FILE;
        // A length the engine only guesses stays unknown (0): the movie
        // then plays to the end of its file, wherever that lies.
        double duration = 0;
        m_length = 0;
        if (!m_lengthGuessed && mpv_get_property(m_mpv, "duration", MPV_FORMAT_DOUBLE, &duration) >= 0 && duration > 0)
            m_length = static_cast<std::uint32_t>(std::llround(std::min(duration * 1000.0, 4.0e9)));
    }
    // The size is known once the first picture has been decoded.
    if (m_pictureWidth <= 0 || m_pictureHeight <= 0)
        return std::nullopt;
    m_width = static_cast<int>(m_pictureWidth);
    m_height = static_cast<int>(m_pictureHeight);
    std::int64_t storedWidth = 0, storedHeight = 0;
    mpv_get_property(m_mpv, "width", MPV_FORMAT_INT64, &storedWidth);
    mpv_get_property(m_mpv, "height", MPV_FORMAT_INT64, &storedHeight);
    m_storedSize = QSize(int(storedWidth), int(storedHeight));
    char* codec = mpv_get_property_string(m_mpv, "current-tracks/video/codec");
    m_halfDecodable = codec && (qstrcmp(codec, "mpeg2video") == 0 || qstrcmp(codec, "mpeg1video") == 0);
    mpv_free(codec);
    m_decodedAtHalf = false;
    return MCIERROR(0);
}

MCIERROR MpvDevice::loadError(MCIERROR waited) const
{
    // An engine that never took the file to be a movie was given none.
    return waited == MCIERR_DEVICE_TIMEOUT && !m_fileLoaded ? MCIERR_INVALID_FILE : waited;
}

void MpvDevice::loaded()
{
    m_path = m_loadingPath;
    m_loaded = true;
    m_mode = Mode::Stopped;
    m_standing = 0;
    // The stream the engine chose, or the first: without a sound output the
    // engine plays none, and the choice waits for one.
    m_audioSource = mci::AudioSource::Stereo;
    const QList<AudioStream> streams = audioStreams();
    m_audioStream = streams.isEmpty() ? 0 : 1;
    std::int64_t current = 0;
    if (mpv_get_property(m_mpv, "current-tracks/audio/id", MPV_FORMAT_INT64, &current) >= 0)
        for (qsizetype i = 0; i < streams.size(); ++i)
            if (streams[i].id == current)
                m_audioStream = std::uint32_t(i + 1);
    updateTarget();
}

void MpvDevice::examined(Examined examined)
{
    if (examined.error) {
        finishOpen(examined.error);
        return;
    }
    if (MCIERROR err = startEngine(examined)) {
        finishOpen(err);
        return;
    }
    m_openTimer.start();
    // What the engine said so far is taken when it wakes us.
}

void MpvDevice::finishOpen(MCIERROR result)
{
    const MciOpenDone done = std::exchange(m_openDone, nullptr);
    m_openTimer.stop();
    if (result)
        shutdown();
    else
        loaded();
    if (done)
        done(result);
}

template <typename Done>
MCIERROR MpvDevice::waitUntil(Done done)
{
    // Everything waited for comes as an event of the engine: nothing else
    // runs meanwhile, not even the caller's event loop.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (std::optional<MCIERROR> result = done())
            return *result;
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return MCIERR_DEVICE_TIMEOUT;
        handleEvent(mpv_wait_event(m_mpv, double(left) / 1000.0));
        drainEvents();
    }
}

void MpvDevice::handleEvent(const mpv_event* ev)
{
    switch (ev->event_id) {
    case MPV_EVENT_LOG_MESSAGE: {
        const auto* msg = static_cast<const mpv_event_log_message*>(ev->data);
        // OpenGL drawn on the CPU (Mesa's llvmpipe) is used knowingly.
        if (msg->log_level == MPV_LOG_LEVEL_WARN && qstrcmp(msg->prefix, "libmpv_render") == 0
            && QByteArray(msg->text).startsWith("Suspected software renderer"))
            break;
        std::fprintf(stderr, "[%s] %s: %s", msg->prefix, msg->level, msg->text);
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        m_fileLoaded = true;
        break;
    case MPV_EVENT_END_FILE:
    case MPV_EVENT_SHUTDOWN:
        m_fileEnded = true;
        m_seeking = false;
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        m_seeking = false;
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        observe(ev);
        break;
    default:
        break;
    }
}

void MpvDevice::observe(const mpv_event* ev)
{
    const auto* property = static_cast<const mpv_event_property*>(ev->data);
    // A property the engine cannot tell (no picture yet) comes without a value.
    const bool known = property->format != MPV_FORMAT_NONE && property->data;
    if (qstrcmp(property->name, "dwidth") == 0)
        m_pictureWidth = known ? *static_cast<const int64_t*>(property->data) : 0;
    else if (qstrcmp(property->name, "dheight") == 0)
        m_pictureHeight = known ? *static_cast<const int64_t*>(property->data) : 0;
    else if (qstrcmp(property->name, "eof-reached") == 0)
        m_eofReached = known && *static_cast<const int*>(property->data);
}

void MpvDevice::drainEvents()
{
    m_drainPosted = false;
    for (;;) {
        const mpv_event* ev = mpv_wait_event(m_mpv, 0);
        if (ev->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(ev);
    }
}

void MpvDevice::onWakeup(void* self)
{
    // An engine thread: the events are taken on the device's own thread.
    auto* device = static_cast<MpvDevice*>(self);
    if (device->m_drainPosted.exchange(true))
        return;
    QMetaObject::invokeMethod(&device->m_bridge, [device] {
        if (!device->m_mpv)
            return;
        device->drainEvents();
        if (!device->m_openDone)
            return;
        if (const std::optional<MCIERROR> state = device->loadState())
            device->finishOpen(*state);
    }, Qt::QueuedConnection);
}

MCIERROR MpvDevice::setPause(bool pause)
{
    return mpv_set_property_string(m_mpv, "pause", pause ? "yes" : "no") < 0 ? MCIERR_DRIVER_INTERNAL : 0;
}

MCIERROR MpvDevice::setEnd(std::optional<std::uint32_t> ms)
{
    const QByteArray value = ms ? seconds(*ms) : QByteArray("none");
    return mpv_set_property_string(m_mpv, "end", value.constData()) < 0 ? MCIERR_DRIVER_INTERNAL : 0;
}

MCIERROR MpvDevice::seekEngine(std::uint32_t ms, bool wait)
{
    // What the engine said before belongs to earlier commands.
    drainEvents();
    const QByteArray target = seconds(ms);
    const char* cmd[] = {"seek", target.constData(), "absolute+exact", nullptr};
    if (mpv_command(m_mpv, cmd) < 0)
        return MCIERR_DRIVER_INTERNAL;
    m_seeking = true;
    // A seek leaves the end; the engine says so again when it gets there.
    m_eofReached = false;
    m_seekDeadline.setRemainingTime(timeoutMs);
    m_heldAt.reset();
    m_lastPosition = ms;
    if (!wait)
        return 0;
    return waitUntil([this]() -> std::optional<MCIERROR> {
        if (!m_seeking)
            return m_fileEnded ? MCIERR_DRIVER_INTERNAL : MCIERROR(0);
        return std::nullopt;
    });
}

bool MpvDevice::atEnd()
{
    drainEvents();
    return m_eofReached;
}

std::uint32_t MpvDevice::position()
{
    if (m_seeking) {
        drainEvents();
        // An engine that never says it got there is not waited for forever.
        if (m_seekDeadline.hasExpired())
            m_seeking = false;
    }
    if (m_mode == Mode::Playing && !m_seeking && atEnd()) {
        // The range has been played: the device holds with the position at its
        // end, also when the file itself ended a little earlier. Without a
        // length, the end of the file is where the engine stopped.
        m_mode = Mode::Stopped;
        if (m_length > 0) {
            m_heldAt = m_playTo;
        } else {
            readEnginePosition();
            m_heldAt = std::min(m_lastPosition, m_playTo);
        }
    }
    if (m_heldAt)
        return *m_heldAt;
    if (m_standing)
        return *m_standing;
    // Until the engine stands at a place sought, that place is the position.
    if (m_seeking)
        return m_lastPosition;
    readEnginePosition();
    if (m_mode == Mode::Playing && m_lastPosition > m_playTo)
        return m_playTo;
    return m_lastPosition;
}

void MpvDevice::readEnginePosition()
{
    double pos = 0;
    if (mpv_get_property(m_mpv, "time-pos", MPV_FORMAT_DOUBLE, &pos) >= 0) {
        const double end = m_length > 0 ? static_cast<double>(m_length) : static_cast<double>(unknownEnd);
        m_lastPosition = static_cast<std::uint32_t>(std::llround(std::clamp(pos * 1000.0, 0.0, end)));
    }
}

MCIERROR MpvDevice::engineState() const
{
    return m_mpv || m_typeAlone ? 0 : MCIERR_DRIVER_INTERNAL;
}

MCIERROR MpvDevice::movieState() const
{
    if (m_typeAlone)
        return MCIERR_NO_ELEMENT;
    if (!m_mpv)
        return MCIERR_DRIVER_INTERNAL;
    return m_loaded ? 0 : MCIERR_NO_ELEMENT;
}

MCIERROR MpvDevice::close(const mci::Command&)
{
    shutdown();
    return 0;
}

MCIERROR MpvDevice::configure(const mci::Command&)
{
    if (MCIERROR err = engineState())
        return err;
    if (!m_mpv) {
        Examined alone;
        if (MCIERROR err = startEngine(alone)) {
            shutdown();
            return err;
        }
    }
    MpvConfigDialog::configure(m_type, QString::fromLatin1(m_product), mpvAudioDevices(m_mpv));
    return 0;
}

MCIERROR MpvDevice::stop(const mci::Command&)
{
    if (MCIERROR err = movieState())
        return err;
    position(); // an ended range keeps its place
    m_mode = Mode::Stopped;
    return setPause(true);
}

MCIERROR MpvDevice::pause(const mci::Command&)
{
    if (MCIERROR err = movieState())
        return err;
    if (m_mode == Mode::Playing) {
        position();
        if (m_mode == Mode::Playing)
            m_mode = Mode::Paused;
    }
    return setPause(true);
}

MCIERROR MpvDevice::resume(const mci::Command&)
{
    if (MCIERROR err = movieState())
        return err;
    if (m_mode != Mode::Paused)
        return 0;
    m_mode = Mode::Playing;
    return setPause(false);
}

MCIERROR MpvDevice::play(const mci::Play& play)
{
    if (MCIERROR err = movieState())
        return err;
    const std::uint32_t from = play.from ? *play.from : position();
    // Without a length, any place may lie inside the movie; one beyond its
    // end plays nothing and stops there.
    const std::uint32_t end = m_length > 0 ? m_length : unknownEnd;
    if (from > end)
        return MCIERR_OUTOFRANGE;
    // A stop beyond the movie plays to its end.
    const std::uint32_t to = play.to ? std::min(*play.to, end) : end;
    if (to < from)
        return MCIERR_OUTOFRANGE;
    // The end goes first: an old, earlier end would stop the seek at once.
    if (MCIERROR err = setEnd(to < end ? std::optional(to) : std::nullopt))
        return err;
    if (play.from) {
        if (m_seeking || !showsPictureAt(m_mpv, from)) {
            if (MCIERROR err = seekEngine(from, false))
                return err;
        }
        m_lastPosition = from;
    } else if (m_heldAt && *m_heldAt < to) {
        // Playing on from the end of an earlier range.
        if (MCIERROR err = seekEngine(*m_heldAt, false))
            return err;
    }
    m_heldAt.reset();
    m_standing.reset();
    m_playTo = to;
    m_mode = Mode::Playing;
    return setPause(false);
}

MCIERROR MpvDevice::seek(const mci::Seek& seek)
{
    if (MCIERROR err = movieState())
        return err;
    const std::uint32_t to = seek.target == mci::Seek::Target::Place ? seek.place
                           : seek.target == mci::Seek::Target::End   ? furthestKnownPlace()
                                                                     : 0;
    if (to > (m_length > 0 ? m_length : unknownEnd))
        return MCIERR_OUTOFRANGE;
    m_mode = Mode::Stopped;
    if (MCIERROR err = setPause(true))
        return err;
    if (MCIERROR err = setEnd(std::nullopt))
        return err;
    const MCIERROR err = seekEngine(to, seek.wait);
    m_standing = to;
    return err;
}

std::uint32_t MpvDevice::furthestKnownPlace()
{
    if (m_length > 0)
        return m_length;
    // Without a length: as far as the engine has read, or has played.
    double duration = 0;
    std::uint32_t place = m_lastPosition;
    if (mpv_get_property(m_mpv, "duration", MPV_FORMAT_DOUBLE, &duration) >= 0 && duration > 0)
        place = std::max(place, static_cast<std::uint32_t>(std::llround(std::min(duration * 1000.0, double(unknownEnd)))));
    return place;
}

MCIERROR MpvDevice::status(const mci::Status& status, std::uint32_t& answer)
{
    if (MCIERROR err = engineState())
        return err;
    switch (status.item) {
    case mci::StatusItem::Length:
        if (!m_loaded)
            return MCIERR_NO_ELEMENT;
        answer = m_length;
        return 0;
    case mci::StatusItem::Position:
        if (!m_loaded)
            return MCIERR_NO_ELEMENT;
        answer = position();
        return 0;
    case mci::StatusItem::Mode:
        if (!m_loaded) {
            answer = MCI_MODE_NOT_READY;
            return 0;
        }
        position(); // notices the end of a played range
        answer = m_mode == Mode::Playing ? MCI_MODE_PLAY
               : m_mode == Mode::Paused  ? MCI_MODE_PAUSE
                                         : MCI_MODE_STOP;
        return 0;
    case mci::StatusItem::TimeFormat:
        answer = MCI_FORMAT_MILLISECONDS;
        return 0;
    case mci::StatusItem::Ready:
        answer = m_loaded ? 1 : 0;
        return 0;
    case mci::StatusItem::AudioSource:
        if (!m_loaded)
            return MCIERR_NO_ELEMENT;
        answer = std::uint32_t(m_audioSource);
        return 0;
    case mci::StatusItem::AudioStream:
        if (!m_loaded)
            return MCIERR_NO_ELEMENT;
        answer = m_audioStream;
        return 0;
    case mci::StatusItem::AudioStreams:
        if (!m_loaded)
            return MCIERR_NO_ELEMENT;
        answer = std::uint32_t(audioStreams().size());
        return 0;
    case mci::StatusItem::Volume:
        answer = std::uint32_t(MpvSettings::load(m_type).volume);
        return 0;
    case mci::StatusItem::Mute:
        answer = MpvSettings::load(m_type).mute ? 1 : 0;
        return 0;
    }
    return MCIERR_BAD_CONSTANT;
}

MCIERROR MpvDevice::set(const mci::Set& set)
{
    if (MCIERROR err = engineState())
        return err;
    if (!set.timeFormat)
        return 0;
    return *set.timeFormat == MCI_FORMAT_MILLISECONDS ? 0 : MCIERR_BAD_TIME_FORMAT;
}

QRect MpvDevice::destination() const
{
    return m_destination.value_or(QRect(0, 0, m_width, m_height));
}

void MpvDevice::updateTarget()
{
    if (m_renderer)
        m_renderer->setTarget(m_surface, destination(), QSize(m_width, m_height));
    followShownScale();
}

void MpvDevice::followShownScale()
{
    if (!m_loaded || !m_halfDecodable || !m_mpv || m_storedSize.isEmpty())
        return;
    // In the screen's own pixels; a picture not shown at all keeps its size.
    const qreal dpr = m_surface ? m_surface->devicePixelRatioF() : 1.0;
    const QRect shown = destination();
    const bool half = !shown.isEmpty() && shown.width() * dpr * 2 <= m_storedSize.width()
        && shown.height() * dpr * 2 <= m_storedSize.height();
    if (half == m_decodedAtHalf)
        return;
    m_decodedAtHalf = half;
    // The decoder takes the change when the picture track is taken up
    // again, which the engine does from where the movie stands.
    mpv_set_property_string(m_mpv, "vd-lavc-o", half ? "lowres=1" : "");
    char* track = mpv_get_property_string(m_mpv, "vid");
    if (track && qstrcmp(track, "no") != 0) {
        const QByteArray taken(track);
        mpv_set_property_string(m_mpv, "vid", "no");
        mpv_set_property_string(m_mpv, "vid", taken.constData());
    }
    mpv_free(track);
}

MCIERROR MpvDevice::where(const mci::Where& where, MciRect& answer)
{
    if (MCIERROR err = movieState())
        return err;
    // Right and bottom carry the width and height.
    const QRect r = where.destination ? destination() : QRect(0, 0, m_width, m_height);
    answer = MciRect{r.x(), r.y(), r.width(), r.height()};
    return 0;
}

MCIERROR MpvDevice::put(const mci::Put& put)
{
    if (MCIERROR err = movieState())
        return err;
    if (const std::optional<MciRect>& r = put.destination)
        // As the record is read: right and bottom are the width and height.
        m_destination = QRect(r->left, r->top, std::max(0, r->right), std::max(0, r->bottom));
    else
        m_destination.reset();
    updateTarget();
    return 0;
}

MCIERROR MpvDevice::window(const mci::Window& window)
{
    if (MCIERROR err = movieState())
        return err;
    if (!window.surface)
        return 0;
    m_surface = *window.surface;
    updateTarget();
    return 0;
}

MCIERROR MpvDevice::capabilities(const mci::Capabilities&, std::uint32_t& answer)
{
    if (MCIERROR err = engineState())
        return err;
    answer = 1; // plays, with sound and video, from files
    return 0;
}

MCIERROR MpvDevice::info(const mci::Info& info, QByteArray& answer)
{
    if (MCIERROR err = engineState())
        return err;
    if (info.audioStream) {
        if (!m_loaded)
            return MCIERR_NO_ELEMENT;
        const QList<AudioStream> streams = audioStreams();
        if (*info.audioStream > std::uint32_t(streams.size()))
            return MCIERR_OUTOFRANGE;
        const AudioStream& stream = streams[qsizetype(*info.audioStream) - 1];
        answer = QByteArray::number(stream.channels);
        if (!stream.language.isEmpty())
            answer += ' ' + stream.language;
        return 0;
    }
    if (info.file && !m_loaded)
        return MCIERR_NO_ELEMENT;
    answer = info.file ? m_path : m_product;
    return 0;
}

QList<MpvDevice::AudioStream> MpvDevice::audioStreams() const
{
    QList<AudioStream> streams;
    mpv_node list;
    if (!m_mpv || mpv_get_property(m_mpv, "track-list", MPV_FORMAT_NODE, &list) < 0)
        return streams;
    if (list.format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < list.u.list->num; ++i) {
            const mpv_node& entry = list.u.list->values[i];
            if (entry.format != MPV_FORMAT_NODE_MAP)
                continue;
            AudioStream stream;
            bool audio = false;
            for (int k = 0; k < entry.u.list->num; ++k) {
                const char* key = entry.u.list->keys[k];
                const mpv_node& v = entry.u.list->values[k];
                if (qstrcmp(key, "type") == 0 && v.format == MPV_FORMAT_STRING)
                    audio = qstrcmp(v.u.string, "audio") == 0;
                else if (qstrcmp(key, "id") == 0 && v.format == MPV_FORMAT_INT64)
                    stream.id = v.u.int64;
                else if (qstrcmp(key, "demux-channel-count") == 0 && v.format == MPV_FORMAT_INT64)
                    stream.channels = v.u.int64;
                else if (qstrcmp(key, "lang") == 0 && v.format == MPV_FORMAT_STRING) {
                    // The movie's own words: only a plain language code is shown.
                    const QByteArray lang(v.u.string);
                    const bool plain = !lang.isEmpty() && lang.size() <= 16
                        && std::all_of(lang.cbegin(), lang.cend(), [](char c) {
                               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
                           });
                    if (plain)
                        stream.language = lang;
                }
            }
            if (audio)
                streams.append(stream);
        }
    }
    mpv_free_node_contents(&list);
    std::sort(streams.begin(), streams.end(), [](const AudioStream& a, const AudioStream& b) { return a.id < b.id; });
    return streams;
}

MCIERROR MpvDevice::applyAudioSource(mci::AudioSource source)
{
    // The engine's filters change while it plays: no gap, no new start. Any
    // layout is made stereo first, so that one side is always there to take.
    const char* filter = "";
    switch (source) {
    case mci::AudioSource::Stereo:
        break;
    case mci::AudioSource::Left:
        filter = "format=channels=stereo,lavfi=[pan=stereo|c0=c0|c1=c0]";
        break;
    case mci::AudioSource::Right:
        filter = "format=channels=stereo,lavfi=[pan=stereo|c0=c1|c1=c1]";
        break;
    case mci::AudioSource::Average:
        filter = "format=channels=stereo,lavfi=[pan=stereo|c0=0.5*c0+0.5*c1|c1=0.5*c0+0.5*c1]";
        break;
    }
    return mpv_set_property_string(m_mpv, "af", filter) < 0 ? MCIERR_DRIVER_INTERNAL : 0;
}

MCIERROR MpvDevice::setAudio(const mci::SetAudio& set)
{
    if (MCIERROR err = engineState())
        return err;
    switch (set.item) {
    case mci::SetAudio::Item::Source: {
        if (MCIERROR err = movieState())
            return err;
        const auto source = mci::AudioSource(set.value);
        if (MCIERROR err = applyAudioSource(source))
            return err;
        m_audioSource = source;
        return 0;
    }
    case mci::SetAudio::Item::Stream: {
        if (MCIERROR err = movieState())
            return err;
        const QList<AudioStream> streams = audioStreams();
        if (set.value > std::uint32_t(streams.size()))
            return MCIERR_OUTOFRANGE;
        // Without a sound output the engine plays no stream: the choice is
        // kept for when it has one.
        char* aid = mpv_get_property_string(m_mpv, "aid");
        const bool silent = aid && qstrcmp(aid, "no") == 0;
        mpv_free(aid);
        if (!silent) {
            const QByteArray id = QByteArray::number(streams[qsizetype(set.value) - 1].id);
            if (mpv_set_property_string(m_mpv, "aid", id.constData()) < 0)
                return MCIERR_DRIVER_INTERNAL;
        }
        m_audioStream = set.value;
        return 0;
    }
    case mci::SetAudio::Item::Volume:
    case mci::SetAudio::Item::Mute: {
        // The type's own settings, as the settings dialog keeps them: every
        // open device of the type follows.
        MpvSettings settings = MpvSettings::load(m_type);
        if (set.item == mci::SetAudio::Item::Volume)
            settings.volume = int(set.value);
        else
            settings.mute = set.value != 0;
        // Taken at once; a settings file that cannot keep them stays silent.
        settings.save(m_type);
        return 0;
    }
    }
    return MCIERR_BAD_CONSTANT;
}
