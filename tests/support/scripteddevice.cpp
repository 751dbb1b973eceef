/*
 * Stands in for a playback device, with answers, failures and time set by the test. ScriptedMci
 * registers a factory under a type name; each device it makes shares one State with it, through
 * which settings reach the devices and their commands come back. A command is recorded first, then
 * answered with a scripted failure if one is set, and otherwise carried out on simple position and
 * mode values. Time stands still until advance() moves the playing devices.
 */
#include "scripteddevice.h"
#include "playback/mci/mcidevice.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QTimer>

#include <algorithm>

namespace {
class ScriptedDevice;
}

// Shared by the ScriptedMci and the devices, each holding a shared_ptr, so a device that outlives
// its ScriptedMci can still use it.
struct ScriptedMci::State {
    QByteArray typeName;
    // The answer to an open, looked up by element; elements not entered here get
    // defaultOpenResult.
    QHash<QByteArray, MCIERROR> openResults;
    MCIERROR defaultOpenResult = 0;
    // The answer to an open without an element, where just the type is opened.
    MCIERROR typeOpenResult = 0;
    struct Movie {
        std::uint32_t length = 3000;
        QSize size{352, 288};
        // Where the file really ends when that differs from the length
        // answered (0: a length the device cannot tell).
        std::optional<std::uint32_t> fileEnd;
        // The real end where one was set, otherwise the length answered. Seeking to the end goes
        // here.
        std::uint32_t end() const { return fileEnd.value_or(length); }
    };
    // Looked up when an element is opened; others get defaultMovie. The device keeps a copy, so
    // later changes reach just later opens.
    QHash<QByteArray, Movie> movies;
    QHash<QByteArray, QList<QByteArray>> audioStreams;
    // Volume and mute belong to the type, not to one device: a change through one device is what
    // the others answer too.
    int volume = 100;
    bool mute = false;
    Movie defaultMovie;
    bool hasVideo = true;
    bool usesFiles = true;
    QByteArray product = "Scripted Video";
    // For each message the error and how many times it is still to come. received() counts it
    // down.
    QHash<std::uint32_t, QPair<MCIERROR, int>> failNext;
    QHash<std::uint32_t, MCIERROR> failAlways;
    // Asked again and again during a held open; true lets the answer go. Empty means opens are not
    // held.
    std::function<bool()> openHold;
    // A place at which playing devices stick: they get no further, yet still answer that they
    // play.
    std::optional<std::uint32_t> stallAt;
    // Places to answer to the next position queries, one for each query, ahead of the device's own
    // clock.
    QList<std::uint32_t> positions;
    QList<MciCommandRecord> commands;
    // Not owned. The devices enter and remove themselves, so the list holds exactly those that
    // exist.
    QList<ScriptedDevice*> devices;
    int configureCount = 0;
};

namespace {
// The end of a movie whose length the device cannot tell, as the engine
// device has it: every place up to here may lie inside it.
constexpr std::uint32_t unknownEnd = 0x7FFFFFFF;

// A command as it was sent: its message, its flags, MCI_WAIT when it waited.
MciCommandRecord record(std::uint32_t message, const mci::Command& c, std::uint32_t flags = 0)
{
    MciCommandRecord r;
    r.message = message;
    r.flags = flags | (c.wait ? MCI_WAIT : 0);
    return r;
}

// Answers as the engine device does, on a clock of its own.
class ScriptedDevice final : public MciDevice {
public:
    // Entering the list here lets advance() and the id lookups find the device from the start; the
    // destructor takes it out again.
    explicit ScriptedDevice(std::shared_ptr<ScriptedMci::State> state)
        : m_state(std::move(state))
    {
        m_state->devices.append(this);
    }
    ~ScriptedDevice() override { m_state->devices.removeOne(this); }

    MCIERROR open(const mci::Open& open) override;
    MCIERROR openNotify(const mci::Open& open, MciOpenDone done) override;
    void attached(MCIDEVICEID id) override
    {
        m_id = id;
        // The open was recorded before the device had an id, so the record is completed now. The
        // range check covers a test that emptied the records in between.
        if (m_openRecord >= 0 && m_openRecord < m_state->commands.size())
            m_state->commands[m_openRecord].deviceId = id;
    }
    MCIERROR close(const mci::Command& close) override;
    MCIERROR play(const mci::Play& play) override;
    MCIERROR seek(const mci::Seek& seek) override;
    MCIERROR stop(const mci::Command& stop) override;
    MCIERROR pause(const mci::Command& pause) override;
    MCIERROR resume(const mci::Command& resume) override;
    MCIERROR set(const mci::Set& set) override;
    MCIERROR status(const mci::Status& status, std::uint32_t& answer) override;
    MCIERROR where(const mci::Where& where, MciRect& answer) override;
    MCIERROR put(const mci::Put& put) override;
    MCIERROR window(const mci::Window& window) override;
    MCIERROR capabilities(const mci::Capabilities& capabilities, std::uint32_t& answer) override;
    MCIERROR info(const mci::Info& info, QByteArray& answer) override;
    MCIERROR configure(const mci::Command& configure) override;
    MCIERROR setAudio(const mci::SetAudio& set) override;

    bool hasElement() const { return m_hasElement; }
    const QByteArray& element() const { return m_element; }

    void advance(std::uint32_t ms)
    {
        // Paused, stopped or not yet opened devices do not move.
        if (m_mode != MCI_MODE_PLAY)
            return;
        std::uint32_t limit = m_playTo;
        // The stall holds just for a device that has not passed it. With m_playTo 3000, the stall
        // at 1000 and position 900, advancing by 500 gives 1000, and the mode stays at playing
        // because 3000 was not reached.
        if (m_state->stallAt && *m_state->stallAt < limit && m_position <= *m_state->stallAt)
            limit = *m_state->stallAt;
        // Added in 64 bits, so a large step cannot wrap round to a small position before it is cut
        // to the limit.
        m_position = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t(m_position) + ms, limit));
        if (m_position >= m_playTo)
            m_mode = MCI_MODE_STOP;
    }

    // 0 until attached() gives the number; openDevices() and openElements() tell open devices by
    // it.
    MCIDEVICEID m_id = 0;
    std::uint32_t m_position = 0;
    std::uint32_t m_mode = MCI_MODE_NOT_READY;
    VideoSurface* m_window = nullptr;
    QRect m_destination;
    std::uint32_t m_source = MCI_DGV_SETAUDIO_SOURCE_STEREO;
    std::uint32_t m_stream = 0;

private:
    // Keeps the command as it was sent, and answers with the failure the
    // test set for it, if any.
    MCIERROR received(MciCommandRecord r);
    // The check that comes after received() in commands that need a movie: 0 with an element,
    // otherwise the error to return.
    MCIERROR movieState() const { return m_hasElement ? 0 : MCIERR_NO_ELEMENT; }
    // Where the movie ends for its places: its length, or without one anywhere.
    std::uint32_t end() const { return m_movie.length > 0 ? m_movie.length : unknownEnd; }
    QRect natural() const { return QRect(QPoint(0, 0), m_movie.size); }
    // An element without streams of its own has one, named "2". An empty list set by the test
    // means no streams at all.
    QList<QByteArray> streams() const { return m_state->audioStreams.value(m_element, {QByteArray("2")}); }

    std::shared_ptr<ScriptedMci::State> m_state;
    // Index of this device's open in the shared records, -1 before it. attached() needs it to fill
    // in the id.
    int m_openRecord = -1;
    // A held open: asks its hold as the event loop turns.
    std::unique_ptr<QTimer> m_holding;
    bool m_hasElement = false;
    QByteArray m_element;
    ScriptedMci::State::Movie m_movie;
    // The place where playing stops, set by play() and already cut to the end of the file.
    std::uint32_t m_playTo = 0;
};

// The common first step of each command but open(). The record is kept even when the command is
// about to fail, so tests see what was sent. Limited failures go before lasting ones: with
// failNext set to two times, the third command gets failAlways or, without that, 0.
MCIERROR ScriptedDevice::received(MciCommandRecord r)
{
    r.deviceId = m_id;
    m_state->commands.append(r);
    auto next = m_state->failNext.find(r.message);
    if (next != m_state->failNext.end() && next->second > 0) {
        const MCIERROR err = next->first;
        // The entry goes with its last use, so the command after it finds none.
        if (--next->second == 0)
            m_state->failNext.erase(next);
        return err;
    }
    return m_state->failAlways.value(r.message, 0);
}

// Does not pass through received(): it keeps its own record, and its failures come from the open
// results of the State.
MCIERROR ScriptedDevice::open(const mci::Open& open)
{
    MciCommandRecord r = record(MCI_OPEN, open, MCI_OPEN_TYPE | (open.element ? MCI_OPEN_ELEMENT : 0));
    r.deviceType = m_state->typeName;
    r.hasElement = open.element != nullptr;
    r.element = open.element ? QByteArray(open.element) : QByteArray();
    // The index is taken before appending, so it is that of the record added next.
    m_openRecord = static_cast<int>(m_state->commands.size());
    m_state->commands.append(r);

    // Opening the type alone leaves the device without a movie and its mode at not ready.
    if (!open.element)
        return m_state->typeOpenResult;
    m_hasElement = true;
    m_element = open.element;
    // The movie is set up even when the result below is a failure; the answer alone tells the
    // caller.
    m_movie = m_state->movies.value(m_element, m_state->defaultMovie);
    m_destination = natural();
    m_mode = MCI_MODE_STOP;
    // Streams are numbered from 1, so the first is chosen at the start, and 0 stands for no
    // stream.
    m_stream = streams().isEmpty() ? 0 : 1;
    // As the engine device does: the type's volume is told to whoever shows it.
    tellMciTypeAudio(m_state->typeName, std::uint32_t(m_state->volume), m_state->mute);
    return m_state->openResults.value(m_element, m_state->defaultOpenResult);
}

MCIERROR ScriptedDevice::openNotify(const mci::Open& open, MciOpenDone done)
{
    // Without a hold, or for the type alone, the base class handles the open.
    if (!open.element || !m_state->openHold)
        return MciDevice::openNotify(open, std::move(done));
    // Held, the answer comes once the hold lets it go, a failure included.
    const MCIERROR result = this->open(open);
    // A copy, so changing the hold afterwards does not affect an open already waiting.
    const std::function<bool()> until = m_state->openHold;
    m_holding = std::make_unique<QTimer>();
    m_holding->setInterval(5);
    QObject::connect(m_holding.get(), &QTimer::timeout,
                     [this, until, limit = QDeadlineTimer(ScriptedMci::holdLimitMs), result, done = std::move(done)] {
                         // The deadline bounds the wait, so a hold that is not released cannot
                         // keep a test waiting for ever.
                         if (!until() && !limit.hasExpired())
                             return;
                         // This function belongs to the timer that is calling it, so deleting the
                         // timer here would destroy it, with done, while it runs. Releasing it
                         // first leaves its deletion to the event loop, even if done() closes the
                         // device.
                         m_holding.release()->deleteLater();
                         done(result);
                     });
    m_holding->start();
    // Says that the open was accepted. The real result follows through done().
    return 0;
}

MCIERROR ScriptedDevice::close(const mci::Command& close)
{
    MciCommandRecord r = record(MCI_CLOSE, close);
    const MCIERROR err = received(r);
    // Closing takes effect even when a failure is scripted for it; the error is just the answer.
    m_mode = 0;
    // Drops an open still being held, whose done() is then not called.
    m_holding.reset();
    return err;
}

MCIERROR ScriptedDevice::play(const mci::Play& play)
{
    MciCommandRecord r = record(MCI_PLAY, play, (play.from ? MCI_FROM : 0) | (play.to ? MCI_TO : 0));
    r.from = play.from.value_or(0);
    r.to = play.to.value_or(0);
    if (MCIERROR err = received(r))
        return err;
    if (MCIERROR err = movieState())
        return err;
    // Without a start place, playing goes on from where the device stands.
    const std::uint32_t from = play.from.value_or(m_position);
    if (from > end())
        return MCIERR_OUTOFRANGE;
    // A stop beyond the movie plays to its end.
    const std::uint32_t to = std::min(play.to.value_or(end()), end());
    // Reached when the wanted stop lies before the start, for example from 2000 to 1000.
    if (to < from)
        return MCIERR_OUTOFRANGE;
    m_position = from;
    // With an unknown length and the file ending at 5000, end() allows places up to unknownEnd,
    // but playing stops at 5000.
    m_playTo = m_movie.fileEnd ? std::min(to, *m_movie.fileEnd) : to;
    // Starting at the very end, such as 3000 of 3000, has nothing to play and is stopped at once,
    // without waiting for advance().
    m_mode = m_position >= m_playTo ? MCI_MODE_STOP : MCI_MODE_PLAY;
    return 0;
}

MCIERROR ScriptedDevice::seek(const mci::Seek& seek)
{
    MciCommandRecord r = record(MCI_SEEK, seek,
                                seek.target == mci::Seek::Target::Place ? MCI_TO
                                : seek.target == mci::Seek::Target::End ? MCI_SEEK_TO_END
                                                                        : MCI_SEEK_TO_START);
    r.to = seek.place;
    if (MCIERROR err = received(r))
        return err;
    if (MCIERROR err = movieState())
        return err;
    // The end is that of the file. With an unknown length and a file end of 5000 the device goes
    // to 5000, which the check below lets through because end() is then unknownEnd.
    const std::uint32_t to = seek.target == mci::Seek::Target::Place ? seek.place
                           : seek.target == mci::Seek::Target::End   ? m_movie.end()
                                                                     : 0;
    if (to > end())
        return MCIERR_OUTOFRANGE;
    m_position = to;
    // A seek leaves the device stopped, also when it was playing before.
    m_mode = MCI_MODE_STOP;
    return 0;
}

MCIERROR ScriptedDevice::stop(const mci::Command& stop)
{
    MciCommandRecord r = record(MCI_STOP, stop);
    if (MCIERROR err = received(r))
        return err;
    if (MCIERROR err = movieState())
        return err;
    // The position is kept, so a later play without a start place goes on from it.
    m_mode = MCI_MODE_STOP;
    return 0;
}

MCIERROR ScriptedDevice::pause(const mci::Command& pause)
{
    MciCommandRecord r = record(MCI_PAUSE, pause);
    if (MCIERROR err = received(r))
        return err;
    if (MCIERROR err = movieState())
        return err;
    // Pausing a device that is not playing changes nothing and still succeeds; resume() treats a
    // device that is not paused the same way.
    if (m_mode == MCI_MODE_PLAY)
        m_mode = MCI_MODE_PAUSE;
    return 0;
}

MCIERROR ScriptedDevice::resume(const mci::Command& resume)
{
    MciCommandRecord r = record(MCI_RESUME, resume);
    if (MCIERROR err = received(r))
        return err;
    if (MCIERROR err = movieState())
        return err;
    if (m_mode == MCI_MODE_PAUSE)
        m_mode = MCI_MODE_PLAY;
    return 0;
}

MCIERROR ScriptedDevice::set(const mci::Set& set)
{
    MciCommandRecord r = record(MCI_SET, set, set.timeFormat ? MCI_SET_TIME_FORMAT : 0);
    r.timeFormat = set.timeFormat.value_or(0);
    if (MCIERROR err = received(r))
        return err;
    // Milliseconds are the one format taken, matching what status() answers. A set without a
    // format passes.
    if (set.timeFormat && *set.timeFormat != MCI_FORMAT_MILLISECONDS)
        return MCIERR_BAD_TIME_FORMAT;
    return 0;
}

MCIERROR ScriptedDevice::status(const mci::Status& status, std::uint32_t& answer)
{
    MciCommandRecord r = record(MCI_STATUS, status, MCI_STATUS_ITEM);
    r.item = std::uint32_t(status.item);
    if (MCIERROR err = received(r))
        return err;
    // Mode, time format, readiness, volume and mute are answered without a movie. Length, position
    // and the audio source and streams need one.
    switch (status.item) {
    case mci::StatusItem::Length:
        if (MCIERROR err = movieState())
            return err;
        answer = m_movie.length;
        return 0;
    case mci::StatusItem::Position:
        if (MCIERROR err = movieState())
            return err;
        // A queued place becomes the device's real position, so advance() and a play without a
        // start place continue from it.
        if (!m_state->positions.isEmpty())
            m_position = m_state->positions.takeFirst();
        answer = m_position;
        return 0;
    case mci::StatusItem::Mode:
        answer = m_mode;
        return 0;
    case mci::StatusItem::TimeFormat:
        answer = MCI_FORMAT_MILLISECONDS;
        return 0;
    case mci::StatusItem::Ready:
        answer = m_hasElement ? 1 : 0;
        return 0;
    case mci::StatusItem::AudioSource:
    case mci::StatusItem::AudioStream:
    case mci::StatusItem::AudioStreams:
        if (MCIERROR err = movieState())
            return err;
        answer = status.item == mci::StatusItem::AudioSource ? m_source
               : status.item == mci::StatusItem::AudioStream ? m_stream
                                                             : std::uint32_t(streams().size());
        return 0;
    case mci::StatusItem::Volume:
        answer = std::uint32_t(m_state->volume);
        return 0;
    case mci::StatusItem::Mute:
        answer = m_state->mute ? 1 : 0;
        return 0;
    }
    // Reached with an item none of the cases covers.
    return MCIERR_BAD_CONSTANT;
}

MCIERROR ScriptedDevice::where(const mci::Where& where, MciRect& answer)
{
    MciCommandRecord r = record(MCI_WHERE, where, where.destination ? MCI_DGV_WHERE_DESTINATION : MCI_DGV_WHERE_SOURCE);
    if (MCIERROR err = received(r))
        return err;
    if (MCIERROR err = movieState())
        return err;
    const QRect rect = where.destination ? m_destination : natural();
    // The last two values are width and height, not the far corner: a destination at (10,20) of
    // size 100 by 50 is answered as 10, 20, 100, 50. put() reads its rectangle in the same way.
    answer = MciRect{rect.x(), rect.y(), rect.width(), rect.height()};
    return 0;
}

MCIERROR ScriptedDevice::put(const mci::Put& put)
{
    MciCommandRecord r = record(MCI_PUT, put, MCI_DGV_PUT_DESTINATION | (put.destination ? MCI_DGV_RECT : 0));
    r.rect = put.destination.value_or(MciRect());
    if (MCIERROR err = received(r))
        return err;
    if (MCIERROR err = movieState())
        return err;
    // Negative sizes are taken as 0. A put without a rectangle returns to the movie's natural
    // size.
    if (const std::optional<MciRect>& rect = put.destination)
        m_destination = QRect(rect->left, rect->top, std::max(0, rect->right), std::max(0, rect->bottom));
    else
        m_destination = natural();
    return 0;
}

MCIERROR ScriptedDevice::window(const mci::Window& window)
{
    // The surface is an optional pointer. The flag in the record tells a command that names no
    // surface from one that names null, since both are recorded as a null window.
    MciCommandRecord r = record(MCI_WINDOW, window, window.surface ? MCI_DGV_WINDOW_HWND : 0);
    r.window = window.surface.value_or(nullptr);
    if (MCIERROR err = received(r))
        return err;
    if (MCIERROR err = movieState())
        return err;
    // A null surface takes the window away; a command without one leaves it as it is.
    if (window.surface)
        m_window = *window.surface;
    return 0;
}

MCIERROR ScriptedDevice::capabilities(const mci::Capabilities& capabilities, std::uint32_t& answer)
{
    MciCommandRecord r = record(MCI_GETDEVCAPS, capabilities, MCI_GETDEVCAPS_ITEM);
    r.item = std::uint32_t(capabilities.item);
    if (MCIERROR err = received(r))
        return err;
    switch (capabilities.item) {
    case mci::Capability::HasVideo:
        answer = m_state->hasVideo ? 1 : 0;
        break;
    case mci::Capability::UsesFiles:
        answer = m_state->usesFiles ? 1 : 0;
        break;
    case mci::Capability::CanPlay:
    case mci::Capability::HasAudio:
        answer = 1;
        break;
    }
    return 0;
}

MCIERROR ScriptedDevice::info(const mci::Info& info, QByteArray& answer)
{
    MciCommandRecord r = record(MCI_INFO, info,
                                info.audioStream ? MCI_DGV_INFO_AUDIO_STREAM
                                : info.file      ? MCI_INFO_FILE
                                                 : MCI_INFO_PRODUCT);
    r.item = info.audioStream.value_or(0);
    if (MCIERROR err = received(r))
        return err;
    // Of the three questions, the product alone is answered without an element.
    if (info.audioStream) {
        if (MCIERROR err = movieState())
            return err;
        const QList<QByteArray> all = streams();
        if (*info.audioStream > std::uint32_t(all.size()))
            return MCIERR_OUTOFRANGE;
        answer = all[qsizetype(*info.audioStream) - 1];
        return 0;
    }
    if (info.file && !m_hasElement)
        return MCIERR_NO_ELEMENT;
    answer = info.file ? m_element : m_state->product;
    return 0;
}

MCIERROR ScriptedDevice::configure(const mci::Command& configure)
{
    MciCommandRecord r = record(MCI_CONFIGURE, configure);
    if (MCIERROR err = received(r))
        return err;
    ++m_state->configureCount;
    return 0;
}

MCIERROR ScriptedDevice::setAudio(const mci::SetAudio& set)
{
    MciCommandRecord r = record(MCI_SETAUDIO, set, MCI_DGV_SETAUDIO_ITEM | MCI_DGV_SETAUDIO_VALUE);
    r.item = std::uint32_t(set.item);
    r.value = set.value;
    if (MCIERROR err = received(r))
        return err;
    switch (set.item) {
    case mci::SetAudio::Item::Source:
        if (MCIERROR err = movieState())
            return err;
        m_source = set.value;
        return 0;
    case mci::SetAudio::Item::Stream:
        if (MCIERROR err = movieState())
            return err;
        // With one stream, 0 and 1 are taken and 2 is out of range.
        if (set.value > std::uint32_t(streams().size()))
            return MCIERR_OUTOFRANGE;
        m_stream = set.value;
        return 0;
    // Volume and mute need no movie. The change is stored for the type and told on, as it is on
    // opening.
    case mci::SetAudio::Item::Volume:
        m_state->volume = int(set.value);
        tellMciTypeAudio(m_state->typeName, std::uint32_t(m_state->volume), m_state->mute);
        return 0;
    case mci::SetAudio::Item::Mute:
        m_state->mute = set.value != 0;
        tellMciTypeAudio(m_state->typeName, std::uint32_t(m_state->volume), m_state->mute);
        return 0;
    }
    return MCIERR_BAD_CONSTANT;
}

// Null when no device has the id; the lookups below then answer 0, null or an empty rectangle.
ScriptedDevice* findDevice(const ScriptedMci::State& state, MCIDEVICEID id)
{
    for (ScriptedDevice* d : state.devices)
        if (d->m_id == id)
            return d;
    return nullptr;
}
} // namespace

ScriptedMci::ScriptedMci(const QByteArray& typeName)
    : m_state(std::make_shared<State>())
{
    m_state->typeName = typeName;
    // The registered factory holds the State weakly, so the registration does not keep it alive,
    // and it makes no device once the State is gone.
    std::weak_ptr<State> weak = m_state;
    registerMciDeviceType(typeName, [weak](const QByteArray&) -> std::unique_ptr<MciDevice> {
        if (auto state = weak.lock())
            return std::make_unique<ScriptedDevice>(state);
        return nullptr;
    });
}

ScriptedMci::~ScriptedMci()
{
    unregisterMciDeviceType(m_state->typeName);
}

QByteArray ScriptedMci::typeName() const { return m_state->typeName; }
void ScriptedMci::setOpenResult(const QByteArray& element, MCIERROR result) { m_state->openResults[element] = result; }
void ScriptedMci::setDefaultOpenResult(MCIERROR result) { m_state->defaultOpenResult = result; }
void ScriptedMci::setTypeOpenResult(MCIERROR result) { m_state->typeOpenResult = result; }
void ScriptedMci::setMovie(const QByteArray& element, std::uint32_t lengthMs, QSize naturalSize)
{
    m_state->movies[element] = State::Movie{lengthMs, naturalSize, std::nullopt};
}
// Changes the movie for elements without one of their own, from the next open on;
// setUnknownLength() and setNaturalSize() work on the same movie.
void ScriptedMci::setLength(std::uint32_t ms) { m_state->defaultMovie.length = ms; }
void ScriptedMci::setUnknownLength(std::uint32_t fileEndMs)
{
    // Length 0 is the answer for a length that cannot be told, while fileEndMs still decides where
    // playing stops.
    m_state->defaultMovie.length = 0;
    m_state->defaultMovie.fileEnd = fileEndMs;
}
void ScriptedMci::setNaturalSize(QSize size) { m_state->defaultMovie.size = size; }
void ScriptedMci::setAudioStreams(const QByteArray& element, const QList<QByteArray>& streams)
{
    m_state->audioStreams[element] = streams;
}
void ScriptedMci::setCapabilities(bool hasVideo, bool usesFiles)
{
    m_state->hasVideo = hasVideo;
    m_state->usesFiles = usesFiles;
}
void ScriptedMci::setProduct(const QByteArray& product) { m_state->product = product; }
// Replaces an earlier setting for the same message, so counts do not add up.
void ScriptedMci::failNext(std::uint32_t message, MCIERROR error, int times) { m_state->failNext[message] = {error, times}; }
void ScriptedMci::failAlways(std::uint32_t message, MCIERROR error)
{
    // Error 0 takes a lasting failure away again.
    if (error)
        m_state->failAlways[message] = error;
    else
        m_state->failAlways.remove(message);
}
void ScriptedMci::setOpenHold(std::function<bool()> until) { m_state->openHold = std::move(until); }
void ScriptedMci::setStallAt(std::optional<std::uint32_t> ms) { m_state->stallAt = ms; }
void ScriptedMci::queuePositions(const QList<std::uint32_t>& positions) { m_state->positions += positions; }
void ScriptedMci::advance(std::uint32_t ms)
{
    // Moves the devices by the same step, each up to its own limit.
    for (ScriptedDevice* d : m_state->devices)
        d->advance(ms);
}
QList<MciCommandRecord> ScriptedMci::commands() const { return m_state->commands; }
QList<MciCommandRecord> ScriptedMci::commands(std::uint32_t message) const
{
    QList<MciCommandRecord> result;
    for (const MciCommandRecord& r : m_state->commands)
        if (r.message == message)
            result.append(r);
    return result;
}
void ScriptedMci::clearCommands() { m_state->commands.clear(); }
int ScriptedMci::openDevices() const
{
    // A device counts once it has its id; one that was made but not yet attached does not.
    return static_cast<int>(std::count_if(m_state->devices.begin(), m_state->devices.end(),
                                          [](const ScriptedDevice* d) { return d->m_id != 0; }));
}
QList<QByteArray> ScriptedMci::openElements() const
{
    QList<QByteArray> elements;
    for (const ScriptedDevice* d : m_state->devices)
        if (d->m_id != 0 && d->hasElement())
            elements.append(d->element());
    return elements;
}
int ScriptedMci::configureCount() const { return m_state->configureCount; }
std::uint32_t ScriptedMci::position(MCIDEVICEID id) const
{
    const ScriptedDevice* d = findDevice(*m_state, id);
    return d ? d->m_position : 0;
}
std::uint32_t ScriptedMci::mode(MCIDEVICEID id) const
{
    const ScriptedDevice* d = findDevice(*m_state, id);
    return d ? d->m_mode : 0;
}
VideoSurface* ScriptedMci::window(MCIDEVICEID id) const
{
    const ScriptedDevice* d = findDevice(*m_state, id);
    return d ? d->m_window : nullptr;
}
QRect ScriptedMci::destination(MCIDEVICEID id) const
{
    const ScriptedDevice* d = findDevice(*m_state, id);
    return d ? d->m_destination : QRect();
}
std::uint32_t ScriptedMci::audioSource(MCIDEVICEID id) const
{
    const ScriptedDevice* d = findDevice(*m_state, id);
    return d ? d->m_source : 0;
}
std::uint32_t ScriptedMci::audioStream(MCIDEVICEID id) const
{
    const ScriptedDevice* d = findDevice(*m_state, id);
    return d ? d->m_stream : 0;
}
int ScriptedMci::volume() const { return m_state->volume; }
bool ScriptedMci::mute() const { return m_state->mute; }
