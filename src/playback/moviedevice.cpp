/*
 * Drives one MCI device by sending it commands, and finds a device type that can open a given
 * file. Opening runs in steps: each attempt ends in a notification, which either makes the pending
 * device the open one or moves on to the next type. A device is held in pending_ while it opens
 * and in id_ afterwards, and closing gives up both. The other commands go to id_ and hand back
 * their result, while the static functions can work through a short-lived device of their own.
 */
#include "playback/moviedevice.h"

#include "playback/mci/mcinotify.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {
// The buffer every error text is read through; a longer text is cut.
constexpr std::uint32_t errorTextSize = 150;
constexpr std::uint32_t nameSize = 256;
} // namespace

MovieDevice::MovieDevice(QObject* parent) : QObject(parent) {}

MovieDevice::~MovieDevice()
{
    close();
}

void MovieDevice::open(const QByteArray& file, const QList<QByteArray>& types,
                       std::function<QList<QByteArray>()> moreTypes)
{
    // Must come before the members are filled: it empties types_ and moreTypes_, and moves
    // openRun_ on so that a failure still queued from the open before is ignored.
    close();
    file_ = file;
    types_ = types;
    moreTypes_ = std::move(moreTypes);
    lastError_ = 0;
    opening_ = true;
    tryNextType();
}

// Sends open commands until one is accepted or no type is left. With types A and B and moreTypes
// giving C, the order is A, B, C, then fail().
void MovieDevice::tryNextType()
{
    for (;;) {
        // The exchange empties moreTypes_ before the call, so it is asked once at most; if it
        // gives nothing, the next test ends the search.
        if (types_.isEmpty() && moreTypes_)
            types_ = std::exchange(moreTypes_, nullptr)();
        if (types_.isEmpty()) {
            fail();
            return;
        }
        type_ = types_.takeFirst();
        MCI_OPEN_PARMS open;
        open.dwCallback = mciCallback(this);
        open.lpstrDeviceType = type_.constData();
        open.lpstrElementName = file_.constData();
        // A result of 0 only means that the opening has begun; how it ended comes to event(). A
        // command refused at once sends the loop on to the next type.
        lastError_ = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_NOTIFY, &open);
        if (lastError_ == 0) {
            pending_ = open.wDeviceID;
            return;
        }
    }
}

void MovieDevice::fail()
{
    // Told from the event loop, as a success is, and only to the open it
    // belongs to.
    QMetaObject::invokeMethod(this, [this, run = openRun_, error = lastError_] {
        // A close or a new open in between has raised openRun_: a failure queued in run 3 that
        // finds 4 here stays silent.
        if (run != openRun_ || !opening_)
            return;
        // Cleared before the signal, so that a slot may call open() again without its new state
        // being overwritten.
        opening_ = false;
        emit openFailed(error);
    }, Qt::QueuedConnection);
}

bool MovieDevice::event(QEvent* event)
{
    if (event->type() != MciNotifyEvent::type())
        return QObject::event(event);
    const auto* notify = static_cast<const MciNotifyEvent*>(event);
    // A device given up before it had opened may still have its say.
    if (pending_ == 0 || notify->deviceId != pending_)
        return true;
    // From here the device is no longer pending: it becomes the open one or is closed below, and
    // tryNextType() may set pending_ anew.
    const MCIDEVICEID device = std::exchange(pending_, 0);
    if (notify->notifyStatus == MCI_NOTIFY_SUCCESSFUL) {
        // Set before the signal, so that a slot of opened() finds isOpen() true and can send
        // commands.
        id_ = device;
        opening_ = false;
        emit opened();
        return true;
    }
    // A device that failed to open still holds its id, and is closed before the next type is
    // tried.
    mciSendCommandA(device, MCI_CLOSE, 0, nullptr);
    // A failure that names no error gets a general one, so that 0 is not reported as the reason.
    lastError_ = notify->result ? notify->result : MCIERR_DRIVER_INTERNAL;
    tryNextType();
    return true;
}

MCIERROR MovieDevice::close()
{
    ++openRun_;
    opening_ = false;
    types_.clear();
    moreTypes_ = nullptr;
    // An open given up says nothing worth telling.
    if (const MCIDEVICEID device = std::exchange(pending_, 0))
        mciSendCommandA(device, MCI_CLOSE, 0, nullptr);
    // id_ is cleared before the command is sent, so isOpen() is false afterwards even if closing
    // fails. Only this device's result is returned; with none open it is 0.
    if (const MCIDEVICEID device = std::exchange(id_, 0))
        return mciSendCommandA(device, MCI_CLOSE, 0, nullptr);
    return 0;
}

MciAnswer<QSize> MovieDevice::sourceSize()
{
    MCI_DGV_RECT_PARMS where;
    const MCIERROR error = mciSendCommandA(id_, MCI_WHERE, MCI_DGV_WHERE_SOURCE, &where);
    // As in fill(), right and bottom carry the width and height, not a corner. The size counts
    // only when error is 0.
    return {QSize(where.rc.right, where.rc.bottom), error};
}

MCIERROR MovieDevice::useMilliseconds()
{
    MCI_SET_PARMS set;
    set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
    return mciSendCommandA(id_, MCI_SET, MCI_SET_TIME_FORMAT, &set);
}

MciAnswer<std::uint32_t> MovieDevice::length()
{
    MCI_STATUS_PARMS status;
    status.dwItem = MCI_STATUS_LENGTH;
    const MCIERROR error = mciSendCommandA(id_, MCI_STATUS, MCI_STATUS_ITEM, &status);
    return {status.dwReturn, error};
}

MciAnswer<std::uint32_t> MovieDevice::position()
{
    MCI_STATUS_PARMS status;
    status.dwItem = MCI_STATUS_POSITION;
    const MCIERROR error = mciSendCommandA(id_, MCI_STATUS, MCI_STATUS_ITEM, &status);
    return {status.dwReturn, error};
}

bool MovieDevice::stoppedByItself()
{
    MCI_STATUS_PARMS mode;
    mode.dwItem = MCI_STATUS_MODE;
    // A query that fails counts as not stopped. The mode alone decides, so the caller must know
    // that the device had been playing.
    return mciSendCommandA(id_, MCI_STATUS, MCI_STATUS_ITEM, &mode) == 0 && mode.dwReturn == MCI_MODE_STOP;
}

MCIERROR MovieDevice::play(std::uint32_t from, std::optional<std::uint32_t> to)
{
    MCI_PLAY_PARMS play;
    play.dwFrom = from;
    play.dwTo = to.value_or(0);
    // dwTo counts only with MCI_TO, so an absent end and an end of 0 stay different: the first
    // plays to the end of the movie.
    return mciSendCommandA(id_, MCI_PLAY, to ? MCI_FROM | MCI_TO : MCI_FROM, &play);
}

MCIERROR MovieDevice::pause()
{
    return mciSendCommandA(id_, MCI_PAUSE, 0, nullptr);
}

MCIERROR MovieDevice::resume()
{
    return mciSendCommandA(id_, MCI_RESUME, 0, nullptr);
}

MCIERROR MovieDevice::seek(std::uint32_t to)
{
    MCI_SEEK_PARMS seek;
    seek.dwTo = to;
    return mciSendCommandA(id_, MCI_SEEK, MCI_TO, &seek);
}

void MovieDevice::showIn(VideoSurface* surface, QSize area)
{
    showIn(surface, QRect(QPoint(0, 0), area));
}

void MovieDevice::showIn(VideoSurface* surface, const QRect& place)
{
    MCI_DGV_WINDOW_PARMS window;
    window.hWnd = surface;
    // The window comes first, since the place that fill() sends is measured within it.
    mciSendCommandA(id_, MCI_WINDOW, MCI_DGV_WINDOW_HWND | MCI_WAIT, &window);
    fill(place);
}

MCIERROR MovieDevice::fill(QSize area)
{
    return fill(QRect(QPoint(0, 0), area));
}

MCIERROR MovieDevice::fill(const QRect& place)
{
    // The record's right and bottom carry the width and height.
    MCI_DGV_PUT_PARMS put;
    // QRect(10, 20, 300, 200) is sent as 10, 20, 300, 200; QRect's own right() and bottom() would
    // give 309 and 219.
    put.rc = MciRect{place.x(), place.y(), place.width(), place.height()};
    return mciSendCommandA(id_, MCI_PUT, MCI_DGV_PUT_DESTINATION | MCI_DGV_RECT, &put);
}

namespace {
MCIERROR setAudioItem(MCIDEVICEID id, std::uint32_t item, std::uint32_t value)
{
    MCI_DGV_SETAUDIO_PARMS set;
    set.dwItem = item;
    set.dwValue = value;
    return mciSendCommandA(id, MCI_SETAUDIO, MCI_DGV_SETAUDIO_ITEM | MCI_DGV_SETAUDIO_VALUE, &set);
}

MciAnswer<std::uint32_t> statusItem(MCIDEVICEID id, std::uint32_t item)
{
    MCI_STATUS_PARMS status;
    status.dwItem = item;
    const MCIERROR error = mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM, &status);
    return {status.dwReturn, error};
}
} // namespace

MCIERROR MovieDevice::setAudioSource(std::uint32_t source)
{
    return setAudioItem(id_, MCI_DGV_SETAUDIO_SOURCE, source);
}

MciAnswer<std::uint32_t> MovieDevice::audioSource()
{
    return statusItem(id_, MCI_DGV_STATUS_AUDIO_SOURCE);
}

MciAnswer<std::uint32_t> MovieDevice::audioStreamCount()
{
    return statusItem(id_, MCI_DGV_STATUS_AUDIO_STREAMS);
}

MciAnswer<std::uint32_t> MovieDevice::audioStream()
{
    return statusItem(id_, MCI_DGV_STATUS_AUDIO_STREAM);
}

MCIERROR MovieDevice::setAudioStream(std::uint32_t number)
{
    return setAudioItem(id_, MCI_DGV_SETAUDIO_STREAM, number);
}

MciAnswer<MovieDevice::AudioStream> MovieDevice::describeAudioStream(std::uint32_t number)
{
    char buffer[nameSize] = {};
    MCI_DGV_INFO_PARMS info;
    info.lpstrReturn = buffer;
    info.dwRetSize = sizeof buffer;
    info.dwNumber = number;
    MciAnswer<AudioStream> answer;
    answer.error = mciSendCommandA(id_, MCI_INFO, MCI_DGV_INFO_AUDIO_STREAM, &info);
    if (answer.error)
        return answer;
    // "CHANNELS" or "CHANNELS LANGUAGE".
    const QByteArray text(buffer, qstrnlen(buffer, sizeof buffer));
    // Only the first space divides: "2 English" gives 2 channels and "English", while "6" gives 6
    // and leaves the language empty. A language may thus contain spaces itself.
    const qsizetype space = text.indexOf(' ');
    answer.value.channels = text.left(space < 0 ? text.size() : space).toInt();
    if (space >= 0)
        answer.value.language = text.mid(space + 1);
    return answer;
}

MciAnswer<std::uint32_t> MovieDevice::typeAudio(const QByteArray& type, std::uint32_t item, MCIDEVICEID open)
{
    // A device passed in is asked directly and left open; only the one opened below is closed
    // here.
    if (open)
        return statusItem(open, item);
    MCI_OPEN_PARMS alone;
    alone.lpstrDeviceType = type.constData();
    // Opened by type alone, without a file. MCI_WAIT makes the device ready before the item is
    // asked for.
    if (const MCIERROR error = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_WAIT, &alone))
        return {0, error};
    const MciAnswer<std::uint32_t> answer = statusItem(alone.wDeviceID, item);
    mciSendCommandA(alone.wDeviceID, MCI_CLOSE, 0, nullptr);
    return answer;
}

MCIERROR MovieDevice::setTypeAudio(const QByteArray& type, std::uint32_t item, std::uint32_t value, MCIDEVICEID open)
{
    if (open)
        return setAudioItem(open, item, value);
    MCI_OPEN_PARMS alone;
    alone.lpstrDeviceType = type.constData();
    if (const MCIERROR error = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_WAIT, &alone))
        return error;
    // The result of setting the value is what the caller gets; that of the closing is dropped.
    const MCIERROR error = setAudioItem(alone.wDeviceID, item, value);
    mciSendCommandA(alone.wDeviceID, MCI_CLOSE, 0, nullptr);
    return error;
}

QList<MovieDevice::VideoType> MovieDevice::videoTypes(int most)
{
    QList<VideoType> types;
    char buffer[nameSize] = {};
    MCI_SYSINFO_PARMS sysinfo;
    sysinfo.lpstrReturn = buffer;
    sysinfo.dwRetSize = sizeof buffer;
    sysinfo.wDeviceType = MCI_ALL_DEVICE_ID;
    // A failed count lists nothing; the count is read from its first 16 bits.
    int count = 0;
    // The low byte comes first: bytes 44 and 1 give 44 + 256 = 300. quint8 keeps bytes above 127
    // from turning negative.
    if (mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_SYSINFO, MCI_SYSINFO_QUANTITY, &sysinfo) == 0)
        count = quint8(buffer[0]) | quint8(buffer[1]) << 8;

    for (int number = 1; number <= count; ++number) {
        // The buffer is used for each name in turn, so it is cleared to keep the end of a longer
        // name out of a shorter one.
        std::fill(std::begin(buffer), std::end(buffer), '\0');
        sysinfo.dwNumber = std::uint32_t(number);
        if (mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_SYSINFO, MCI_SYSINFO_NAME, &sysinfo) != 0)
            continue;
        const QByteArray name(buffer, qstrnlen(buffer, sizeof buffer));
        MCI_OPEN_PARMS open;
        open.lpstrDeviceType = name.constData();
        if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, &open) != 0)
            continue;
        const MCIDEVICEID id = open.wDeviceID;

        // A type is listed only if the low bytes of both answers share a set bit: 1 and 1 pass, 1
        // and 0 do not.
        MCI_GETDEVCAPS_PARMS video;
        video.dwItem = MCI_GETDEVCAPS_HAS_VIDEO;
        mciSendCommandA(id, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, &video);
        MCI_GETDEVCAPS_PARMS files;
        files.dwItem = MCI_GETDEVCAPS_USES_FILES;
        mciSendCommandA(id, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, &files);
        // Past `most`, further devices stay unlisted.
        if ((video.dwReturn & files.dwReturn & 0xFF) != 0 && types.size() < most) {
            char product[nameSize] = {};
            MCI_INFO_PARMS info;
            info.lpstrReturn = product;
            info.dwRetSize = sizeof product;
            VideoType type;
            type.name = name;
            // A type that cannot name its product is still listed, with the error beside it.
            type.productError = mciSendCommandA(id, MCI_INFO, MCI_INFO_PRODUCT, &info);
            type.product = QByteArray(product, qstrnlen(product, sizeof product));
            types.append(type);
        }
        mciSendCommandA(id, MCI_CLOSE, 0, nullptr);
    }
    return types;
}

MCIERROR MovieDevice::configure(const QByteArray& type)
{
    MCI_OPEN_PARMS open;
    open.lpstrDeviceType = type.constData();
    if (const MCIERROR error = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_WAIT, &open))
        return error;
    // What the dialog answers tells nothing: its closing device says if
    // something went wrong.
    mciSendCommandA(open.wDeviceID, MCI_CONFIGURE, MCI_WAIT, nullptr);
    return mciSendCommandA(open.wDeviceID, MCI_CLOSE, 0, nullptr);
}

QString MovieDevice::errorText(MCIERROR error)
{
    char buffer[errorTextSize] = {};
    mciGetErrorStringA(error, buffer, sizeof buffer);
    // "MCI error: The device is not open." becomes "The device is not open."; an unknown code
    // gives an empty text.
    return QString::fromLocal8Bit(QByteArray(buffer).mid(MCI_ERROR_PREFIX_LENGTH));
}
