#include "scripteddevice.h"
#include "playback/mci/mcidevice.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QTimer>

#include <algorithm>

namespace {
class ScriptedDevice;
}

struct ScriptedMci::State {
    QByteArray typeName;
    QHash<QByteArray, MCIERROR> openResults;
    MCIERROR defaultOpenResult = 0;
    MCIERROR typeOpenResult = 0;
    struct Movie {
        std::uint32_t length = 3000;
        QSize size{352, 288};
        // Where the file really ends when that differs from the length
        // answered (0: a length the device cannot tell).
        std::optional<std::uint32_t> fileEnd;
        std::uint32_t end() const { return fileEnd.value_or(length); }
    };
    QHash<QByteArray, Movie> movies;
    Movie defaultMovie;
    bool hasVideo = true;
    bool usesFiles = true;
    QByteArray product = "Scripted Video";
    QHash<std::uint32_t, QPair<MCIERROR, int>> failNext;
    QHash<std::uint32_t, MCIERROR> failAlways;
    std::function<bool()> openHold;
    std::optional<std::uint32_t> stallAt;
    QList<std::uint32_t> positions;
    QList<MciCommandRecord> commands;
    QList<ScriptedDevice*> devices;
    int configureCount = 0;
};

namespace {
class ScriptedDevice final : public MciDevice {
public:
    explicit ScriptedDevice(std::shared_ptr<ScriptedMci::State> state)
        : m_state(std::move(state))
    {
        m_state->devices.append(this);
    }
    ~ScriptedDevice() override { m_state->devices.removeOne(this); }

    MCIERROR open(std::uint32_t flags, const char* element) override;
    MCIERROR openNotify(std::uint32_t flags, const char* element, MciOpenDone done) override;
    MCIERROR command(std::uint32_t message, std::uint32_t flags, void* param) override;
    void attached(MCIDEVICEID id) override
    {
        m_id = id;
        if (m_openRecord >= 0 && m_openRecord < m_state->commands.size())
            m_state->commands[m_openRecord].deviceId = id;
    }

    bool hasElement() const { return m_hasElement; }
    const QByteArray& element() const { return m_element; }

    void advance(std::uint32_t ms)
    {
        if (m_mode != MCI_MODE_PLAY)
            return;
        std::uint32_t limit = m_playTo;
        if (m_state->stallAt && *m_state->stallAt < limit && m_position <= *m_state->stallAt)
            limit = *m_state->stallAt;
        m_position = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t(m_position) + ms, limit));
        if (m_position >= m_playTo)
            m_mode = MCI_MODE_STOP;
    }

    MCIDEVICEID m_id = 0;
    std::uint32_t m_position = 0;
    std::uint32_t m_mode = MCI_MODE_NOT_READY;
    VideoSurface* m_window = nullptr;
    QRect m_destination;

private:
    MCIERROR answer(std::uint32_t message, std::uint32_t flags, void* param);

    std::shared_ptr<ScriptedMci::State> m_state;
    int m_openRecord = -1;
    // A held open: asks its hold as the event loop turns.
    std::unique_ptr<QTimer> m_holding;
    bool m_hasElement = false;
    QByteArray m_element;
    ScriptedMci::State::Movie m_movie;
    std::uint32_t m_playTo = 0;
};

MCIERROR ScriptedDevice::open(std::uint32_t flags, const char* element)
{
    MciCommandRecord r;
    r.message = MCI_OPEN;
    r.flags = flags;
    r.hasParam = true;
    r.deviceType = m_state->typeName;
    r.hasElement = element != nullptr;
    r.element = element ? QByteArray(element) : QByteArray();
    m_openRecord = static_cast<int>(m_state->commands.size());
    m_state->commands.append(r);

    if (!element)
        return m_state->typeOpenResult;
    m_hasElement = true;
    m_element = element;
    m_movie = m_state->movies.value(m_element, m_state->defaultMovie);
    m_mode = MCI_MODE_STOP;
    return m_state->openResults.value(m_element, m_state->defaultOpenResult);
}

MCIERROR ScriptedDevice::openNotify(std::uint32_t flags, const char* element, MciOpenDone done)
{
    if (!element || !m_state->openHold)
        return MciDevice::openNotify(flags, element, std::move(done));
    // Held, the answer comes once the hold lets it go, a failure included.
    const MCIERROR result = open(flags, element);
    const std::function<bool()> until = m_state->openHold;
    m_holding = std::make_unique<QTimer>();
    m_holding->setInterval(5);
    QObject::connect(m_holding.get(), &QTimer::timeout,
                     [this, until, limit = QDeadlineTimer(ScriptedMci::holdLimitMs), result, done = std::move(done)] {
                         if (!until() && !limit.hasExpired())
                             return;
                         m_holding.release()->deleteLater();
                         done(result);
                     });
    m_holding->start();
    return 0;
}

MCIERROR ScriptedDevice::command(std::uint32_t message, std::uint32_t flags, void* param)
{
    MciCommandRecord r;
    r.deviceId = m_id;
    r.message = message;
    r.flags = flags;
    r.hasParam = param != nullptr;
    if (param) {
        switch (message) {
        case MCI_PLAY:
            r.from = static_cast<MCI_PLAY_PARMS*>(param)->dwFrom;
            r.to = static_cast<MCI_PLAY_PARMS*>(param)->dwTo;
            break;
        case MCI_SEEK:
            r.to = static_cast<MCI_SEEK_PARMS*>(param)->dwTo;
            break;
        case MCI_SET:
            r.timeFormat = static_cast<MCI_SET_PARMS*>(param)->dwTimeFormat;
            break;
        case MCI_STATUS:
            r.item = static_cast<MCI_STATUS_PARMS*>(param)->dwItem;
            break;
        case MCI_GETDEVCAPS:
            r.item = static_cast<MCI_GETDEVCAPS_PARMS*>(param)->dwItem;
            break;
        case MCI_PUT:
            r.rect = static_cast<MCI_DGV_PUT_PARMS*>(param)->rc;
            break;
        case MCI_WINDOW:
            r.window = static_cast<MCI_DGV_WINDOW_PARMS*>(param)->hWnd;
            break;
        default:
            break;
        }
    }
    m_state->commands.append(r);

    auto next = m_state->failNext.find(message);
    if (next != m_state->failNext.end() && next->second > 0) {
        const MCIERROR err = next->first;
        if (--next->second == 0)
            m_state->failNext.erase(next);
        return err;
    }
    if (MCIERROR err = m_state->failAlways.value(message, 0))
        return err;
    return answer(message, flags, param);
}

MCIERROR ScriptedDevice::answer(std::uint32_t message, std::uint32_t flags, void* param)
{
    const bool needsFile = message == MCI_PLAY || message == MCI_SEEK || message == MCI_STOP
        || message == MCI_PAUSE || message == MCI_RESUME || message == MCI_WHERE || message == MCI_PUT
        || message == MCI_WINDOW;
    if (needsFile && !m_hasElement)
        return MCIERR_NO_ELEMENT;
    switch (message) {
    case MCI_CLOSE:
        m_mode = 0;
        m_holding.reset();
        return 0;
    case MCI_PLAY: {
        auto* p = static_cast<MCI_PLAY_PARMS*>(param);
        if ((flags & (MCI_FROM | MCI_TO)) && !p)
            return MCIERR_MISSING_PARAMETER;
        if (flags & MCI_FROM)
            m_position = p->dwFrom;
        m_playTo = (flags & MCI_TO) ? p->dwTo : m_movie.end();
        if (m_movie.fileEnd)
            m_playTo = std::min(m_playTo, *m_movie.fileEnd);
        m_mode = m_position >= m_playTo ? MCI_MODE_STOP : MCI_MODE_PLAY;
        return 0;
    }
    case MCI_SEEK: {
        auto* p = static_cast<MCI_SEEK_PARMS*>(param);
        if (flags & MCI_TO) {
            if (!p)
                return MCIERR_MISSING_PARAMETER;
            m_position = p->dwTo;
        } else if (flags & MCI_SEEK_TO_END) {
            m_position = m_movie.end();
        } else if (flags & MCI_SEEK_TO_START) {
            m_position = 0;
        }
        m_mode = MCI_MODE_STOP;
        return 0;
    }
    case MCI_STOP:
        m_mode = MCI_MODE_STOP;
        return 0;
    case MCI_PAUSE:
        if (m_mode == MCI_MODE_PLAY)
            m_mode = MCI_MODE_PAUSE;
        return 0;
    case MCI_RESUME:
        if (m_mode == MCI_MODE_PAUSE)
            m_mode = MCI_MODE_PLAY;
        return 0;
    case MCI_SET:
        return 0;
    case MCI_STATUS: {
        auto* p = static_cast<MCI_STATUS_PARMS*>(param);
        if (!p)
            return MCIERR_MISSING_PARAMETER;
        switch (p->dwItem) {
        case MCI_STATUS_LENGTH:
            if (!m_hasElement)
                return MCIERR_NO_ELEMENT;
            p->dwReturn = m_movie.length;
            return 0;
        case MCI_STATUS_POSITION:
            if (!m_hasElement)
                return MCIERR_NO_ELEMENT;
            if (!m_state->positions.isEmpty())
                m_position = m_state->positions.takeFirst();
            p->dwReturn = m_position;
            return 0;
        case MCI_STATUS_MODE:
            p->dwReturn = m_mode;
            return 0;
        case MCI_STATUS_TIME_FORMAT:
            p->dwReturn = MCI_FORMAT_MILLISECONDS;
            return 0;
        default:
            return MCIERR_BAD_CONSTANT;
        }
    }
    case MCI_WHERE: {
        auto* p = static_cast<MCI_DGV_RECT_PARMS*>(param);
        if (!p)
            return MCIERR_MISSING_PARAMETER;
        const QRect r = (flags & MCI_DGV_WHERE_DESTINATION) ? m_destination : QRect(QPoint(0, 0), m_movie.size);
        p->rc = MciRect{r.x(), r.y(), r.width(), r.height()};
        return 0;
    }
    case MCI_PUT: {
        auto* p = static_cast<MCI_DGV_PUT_PARMS*>(param);
        if ((flags & MCI_DGV_RECT) && !p)
            return MCIERR_MISSING_PARAMETER;
        if (flags & MCI_DGV_RECT)
            m_destination = QRect(p->rc.left, p->rc.top, p->rc.right, p->rc.bottom);
        return 0;
    }
    case MCI_WINDOW: {
        auto* p = static_cast<MCI_DGV_WINDOW_PARMS*>(param);
        if (!p)
            return MCIERR_MISSING_PARAMETER;
        m_window = p->hWnd;
        return 0;
    }
    case MCI_GETDEVCAPS: {
        auto* p = static_cast<MCI_GETDEVCAPS_PARMS*>(param);
        if (!p)
            return MCIERR_MISSING_PARAMETER;
        switch (p->dwItem) {
        case MCI_GETDEVCAPS_HAS_VIDEO:
            p->dwReturn = m_state->hasVideo ? 1 : 0;
            return 0;
        case MCI_GETDEVCAPS_USES_FILES:
            p->dwReturn = m_state->usesFiles ? 1 : 0;
            return 0;
        case MCI_GETDEVCAPS_CAN_PLAY:
        case MCI_GETDEVCAPS_HAS_AUDIO:
            p->dwReturn = 1;
            return 0;
        default:
            return MCIERR_BAD_CONSTANT;
        }
    }
    case MCI_INFO: {
        auto* p = static_cast<MCI_INFO_PARMS*>(param);
        if (!p)
            return MCIERR_MISSING_PARAMETER;
        return mci::copyText((flags & MCI_INFO_FILE) ? m_element : m_state->product, p->lpstrReturn, p->dwRetSize);
    }
    case MCI_CONFIGURE:
        ++m_state->configureCount;
        return 0;
    default:
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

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
void ScriptedMci::setLength(std::uint32_t ms) { m_state->defaultMovie.length = ms; }
void ScriptedMci::setUnknownLength(std::uint32_t fileEndMs)
{
    m_state->defaultMovie.length = 0;
    m_state->defaultMovie.fileEnd = fileEndMs;
}
void ScriptedMci::setNaturalSize(QSize size) { m_state->defaultMovie.size = size; }
void ScriptedMci::setCapabilities(bool hasVideo, bool usesFiles)
{
    m_state->hasVideo = hasVideo;
    m_state->usesFiles = usesFiles;
}
void ScriptedMci::setProduct(const QByteArray& product) { m_state->product = product; }
void ScriptedMci::failNext(std::uint32_t message, MCIERROR error, int times) { m_state->failNext[message] = {error, times}; }
void ScriptedMci::failAlways(std::uint32_t message, MCIERROR error)
{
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
