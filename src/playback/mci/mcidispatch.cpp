/*
 * Turns commands sent as a number, flags and an untyped record into typed calls on devices.
 * mciSendCommandA hands opens and system queries to their own functions and finds the device for
 * other commands by its id; dispatch then checks the flags, reads the record, calls the device and
 * writes back what it answers. One registry, filled on first use, holds the device types and the
 * open devices. The listeners for a type's volume and mute are kept apart from it and told by
 * tellMciTypeAudio.
 */
#include "playback/mci/mcidevice.h"
#include "playback/mci/mcinotify.h"

#include <QCoreApplication>
#include <QPointer>

#include <cstring>
#include <map>
#include <optional>

namespace {
// Unknown flags are refused so that a caller's mistake shows at once.
// MCI_WAIT is always allowed; MCI_NOTIFY only where it is taken off first (MCI_OPEN).
MCIERROR checkFlags(std::uint32_t flags, std::uint32_t allowed)
{
    // Tested first, so that a notify gets its own error and not the one for an unknown flag.
    if (flags & MCI_NOTIFY)
        return MCIERR_NOTIFY_NOT_SUPPORTED;
    // For a play, allowed is 0x0C: flags 0x0E pass, as MCI_WAIT is 0x02, while 0x10C leaves 0x100
    // over and is refused.
    if (flags & ~(allowed | MCI_WAIT))
        return MCIERR_UNRECOGNIZED_KEYWORD;
    return 0;
}

// Copies text with a terminating zero; MCIERR_PARAM_OVERFLOW when it does not fit.
MCIERROR copyText(const QByteArray& text, char* buffer, std::uint32_t size)
{
    if (!buffer)
        return MCIERR_MISSING_PARAMETER;
    // The ending zero needs a byte too, so "CDAudio" with its 7 characters needs a size of 8. When
    // the text does not fit, the caller gets an empty string and not a cut one.
    if (static_cast<qsizetype>(size) <= text.size()) {
        if (size > 0)
            buffer[0] = '\0';
        return MCIERR_PARAM_OVERFLOW;
    }
    std::memcpy(buffer, text.constData(), static_cast<std::size_t>(text.size()));
    buffer[text.size()] = '\0';
    return 0;
}

struct Registry {
    // The order is the listing order, which MCI_SYSINFO numbers from 1.
    QList<QPair<QByteArray, MciDeviceFactory>> types;
    // Shared so that a device stays alive while one of its own commands runs a
    // dialog whose event loop might close it.
    std::map<MCIDEVICEID, std::shared_ptr<MciDevice>> devices;
    // Counts up and is not set back by a close, so an old id does not soon name another device.
    MCIDEVICEID lastId = 0;
};

Registry& registry()
{
    // Built at the first call, so the built-in types are there before any lookup.
    // builtinMciDeviceTypes must not call back into registry(), which is still being initialised
    // then.
    static Registry r = [] {
        Registry init;
        init.types = builtinMciDeviceTypes();
        return init;
    }();
    return r;
}

// Gives the index of a type, or -1. The index holds only until a type is removed, as later ones
// then move down.
int findType(const QByteArray& name)
{
    const auto& types = registry().types;
    for (int i = 0; i < types.size(); ++i)
        if (types[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

MCIDEVICEID newDeviceId()
{
    Registry& r = registry();
    // Passes over 0, which stands for no device, MCI_ALL_DEVICE_ID and ids still in use. After
    // 0xFFFFFFFE the count skips 0xFFFFFFFF and 0 and goes on at 1, if that is free.
    do {
        ++r.lastId;
    } while (r.lastId == 0 || r.lastId == MCI_ALL_DEVICE_ID || r.devices.count(r.lastId));
    return r.lastId;
}

MCIERROR openDevice(std::uint32_t flags, MCI_OPEN_PARMS* parms)
{
    // Remembered and taken off before the check, because checkFlags refuses MCI_NOTIFY.
    const bool notify = flags & MCI_NOTIFY;
    flags &= ~MCI_NOTIFY;
    if (MCIERROR err = checkFlags(flags, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT))
        return err;
    if (!parms || (notify && !parms->dwCallback))
        return MCIERR_MISSING_PARAMETER;
    if (!(flags & MCI_OPEN_TYPE) || !parms->lpstrDeviceType || !*parms->lpstrDeviceType)
        return MCIERR_MISSING_DEVICE_NAME;
    if ((flags & MCI_OPEN_ELEMENT) && !parms->lpstrElementName)
        return MCIERR_MISSING_PARAMETER;
    const int type = findType(QByteArray(parms->lpstrDeviceType));
    if (type < 0)
        return MCIERR_INVALID_DEVICE_NAME;
    // A copy, so that the name and the factory stay valid even if the list of types changes while
    // the factory runs.
    const auto entry = registry().types[type];
    std::shared_ptr<MciDevice> device = entry.second(entry.first);
    if (!device)
        return MCIERR_DRIVER_INTERNAL;
    mci::Open open;
    open.wait = flags & MCI_WAIT;
    open.element = (flags & MCI_OPEN_ELEMENT) ? parms->lpstrElementName : nullptr;
    // Known under its id while it opens: a notified open may end later, and
    // the id closes it meanwhile.
    const MCIDEVICEID id = newDeviceId();
    // Must be done before the open: a device that opens at once calls done before openNotify
    // returns, and done looks for the device here.
    registry().devices[id] = device;
    MCIERROR err = 0;
    if (notify) {
        // Becomes null when the receiver is destroyed, so an open that ends later does not post to
        // an object that is gone.
        QPointer<QObject> receiver(reinterpret_cast<QObject*>(parms->dwCallback));
        // Held weakly, since the device may keep this function: a shared pointer in it would make
        // the device own itself and outlive its close.
        err = device->openNotify(open, [receiver, id, device = std::weak_ptr<MciDevice>(device)](MCIERROR result) {
            // Only the device still open under its id tells of its open.
            const auto open = registry().devices.find(id);
            // Comparing the device as well as the id keeps a late answer from being told for
            // another device that was given the same id.
            if (!receiver || open == registry().devices.end() || open->second != device.lock())
                return;
            // Posted and not called directly: a device that opens at once gets here before the
            // caller has its id. The event queue takes ownership of the event.
            QCoreApplication::postEvent(receiver, new MciNotifyEvent(id, result ? MCI_NOTIFY_FAILURE : MCI_NOTIFY_SUCCESSFUL,
                                                                     result));
        });
    } else {
        err = device->open(open);
    }
    if (err) {
        // A failed open leaves no entry behind, and wDeviceID stays as the caller set it.
        registry().devices.erase(id);
        return err;
    }
    // Comes after the open succeeded; a device that opened at once has already called done by now.
    device->attached(id);
    parms->wDeviceID = id;
    return 0;
}

MCIERROR systemInfo(std::uint32_t flags, MCI_SYSINFO_PARMS* parms)
{
    if (MCIERROR err = checkFlags(flags, MCI_SYSINFO_QUANTITY | MCI_SYSINFO_NAME))
        return err;
    const bool quantity = flags & MCI_SYSINFO_QUANTITY;
    const bool name = flags & MCI_SYSINFO_NAME;
    // Exactly one question for each call: both flags contradict each other, and neither asks
    // nothing.
    if (quantity && name)
        return MCIERR_FLAGS_NOT_COMPATIBLE;
    if (!quantity && !name)
        return MCIERR_MISSING_PARAMETER;
    if (!parms || !parms->lpstrReturn)
        return MCIERR_MISSING_PARAMETER;
    // Only the list of all types can be asked about, not a single type.
    if (parms->wDeviceType != MCI_ALL_DEVICE_ID)
        return MCIERR_BAD_CONSTANT;
    const auto& types = registry().types;
    if (quantity) {
        if (parms->dwRetSize < 4)
            return MCIERR_PARAM_OVERFLOW;
        // The count as a 32-bit little-endian number at the start of the buffer.
        const auto count = static_cast<std::uint32_t>(types.size());
        // Written byte by byte, so the result does not depend on the machine's byte order or the
        // buffer's alignment. Four types give the bytes 4, 0, 0, 0.
        for (int i = 0; i < 4; ++i)
            parms->lpstrReturn[i] = static_cast<char>((count >> (8 * i)) & 0xFF);
        return 0;
    }
    // Numbers start at 1; refusing 0 here keeps the subtraction below from wrapping around.
    if (parms->dwNumber < 1 || parms->dwNumber > static_cast<std::uint32_t>(types.size()))
        return MCIERR_OUTOFRANGE;
    return copyText(types[parms->dwNumber - 1].first, parms->lpstrReturn, parms->dwRetSize);
}
// One command to an open device: the record read and its flags checked,
// then the device's answer written back into the record.
MCIERROR dispatch(MciDevice& device, std::uint32_t message, std::uint32_t flags, void* param)
{
    // Only passed on: whether and how to wait is the device's affair.
    const bool wait = flags & MCI_WAIT;
    // For commands without a record: param is not looked at, and an empty result means go on.
    auto plain = [&]() -> std::optional<MCIERROR> {
        if (MCIERROR err = checkFlags(flags, 0))
            return err;
        return std::nullopt;
    };
    switch (message) {
    case MCI_CLOSE:
        if (auto err = plain())
            return *err;
        // Closes the device but leaves its registry entry, which mciSendCommandA removes after
        // this returns.
        return device.close({wait});
    case MCI_STOP:
        if (auto err = plain())
            return *err;
        return device.stop({wait});
    case MCI_PAUSE:
        if (auto err = plain())
            return *err;
        return device.pause({wait});
    case MCI_RESUME:
        if (auto err = plain())
            return *err;
        return device.resume({wait});
    case MCI_CONFIGURE:
        if (auto err = plain())
            return *err;
        return device.configure({wait});
    case MCI_PLAY: {
        if (MCIERROR err = checkFlags(flags, MCI_FROM | MCI_TO))
            return err;
        const auto* p = static_cast<const MCI_PLAY_PARMS*>(param);
        // A play without from and to needs no record, so a null param is an error only when one of
        // them is flagged.
        if ((flags & (MCI_FROM | MCI_TO)) && !p)
            return MCIERR_MISSING_PARAMETER;
        mci::Play play;
        play.wait = wait;
        if (flags & MCI_FROM)
            play.from = p->dwFrom;
        if (flags & MCI_TO)
            play.to = p->dwTo;
        return device.play(play);
    }
    case MCI_SEEK: {
        if (MCIERROR err = checkFlags(flags, MCI_TO | MCI_SEEK_TO_START | MCI_SEEK_TO_END))
            return err;
        // Each !! makes a flag 0 or 1, so the sum counts the targets. Flags 0x108, a place and the
        // start, give 2 and are refused.
        const int targets = !!(flags & MCI_TO) + !!(flags & MCI_SEEK_TO_START) + !!(flags & MCI_SEEK_TO_END);
        if (targets == 0)
            return MCIERR_MISSING_PARAMETER;
        if (targets > 1)
            return MCIERR_FLAGS_NOT_COMPATIBLE;
        const auto* p = static_cast<const MCI_SEEK_PARMS*>(param);
        if ((flags & MCI_TO) && !p)
            return MCIERR_MISSING_PARAMETER;
        mci::Seek seek;
        seek.wait = wait;
        // For a place the target keeps its default, Target::Place.
        if (flags & MCI_TO)
            seek.place = p->dwTo;
        else
            seek.target = (flags & MCI_SEEK_TO_END) ? mci::Seek::Target::End : mci::Seek::Target::Start;
        return device.seek(seek);
    }
    case MCI_SET: {
        if (MCIERROR err = checkFlags(flags, MCI_SET_TIME_FORMAT))
            return err;
        mci::Set set;
        set.wait = wait;
        // Without the flag the device still gets the command, with nothing to set. The format's
        // value is not checked here but left to the device.
        if (flags & MCI_SET_TIME_FORMAT) {
            const auto* p = static_cast<const MCI_SET_PARMS*>(param);
            if (!p)
                return MCIERR_MISSING_PARAMETER;
            set.timeFormat = p->dwTimeFormat;
        }
        return device.set(set);
    }
    case MCI_STATUS: {
        if (MCIERROR err = checkFlags(flags, MCI_STATUS_ITEM))
            return err;
        auto* p = static_cast<MCI_STATUS_PARMS*>(param);
        if (!(flags & MCI_STATUS_ITEM) || !p)
            return MCIERR_MISSING_PARAMETER;
        // Lets through only values that mci::StatusItem has, which the cast below relies on. A new
        // item must be added both there and here.
        switch (p->dwItem) {
        case MCI_STATUS_LENGTH:
        case MCI_STATUS_POSITION:
        case MCI_STATUS_MODE:
        case MCI_STATUS_TIME_FORMAT:
        case MCI_STATUS_READY:
        case MCI_DGV_STATUS_AUDIO_SOURCE:
        case MCI_DGV_STATUS_AUDIO_STREAM:
        case MCI_DGV_STATUS_AUDIO_STREAMS:
        case MCI_DGV_STATUS_VOLUME:
        case MCI_DGV_STATUS_MUTE:
            break;
        default:
            return MCIERR_BAD_CONSTANT;
        }
        mci::Status status;
        status.wait = wait;
        status.item = mci::StatusItem(p->dwItem);
        std::uint32_t answer = 0;
        const MCIERROR err = device.status(status, answer);
        // On an error the caller's dwReturn keeps its old value.
        if (!err)
            p->dwReturn = answer;
        return err;
    }
    case MCI_WHERE: {
        if (MCIERROR err = checkFlags(flags, MCI_DGV_WHERE_SOURCE | MCI_DGV_WHERE_DESTINATION))
            return err;
        const bool source = flags & MCI_DGV_WHERE_SOURCE;
        const bool destination = flags & MCI_DGV_WHERE_DESTINATION;
        // Equal means both or neither: both contradict each other, neither leaves the question
        // open.
        if (source == destination)
            return source ? MCIERR_FLAGS_NOT_COMPATIBLE : MCIERR_MISSING_PARAMETER;
        auto* p = static_cast<MCI_DGV_RECT_PARMS*>(param);
        if (!p)
            return MCIERR_MISSING_PARAMETER;
        mci::Where where;
        where.wait = wait;
        where.destination = destination;
        MciRect answer;
        const MCIERROR err = device.where(where, answer);
        if (!err)
            p->rc = answer;
        return err;
    }
    case MCI_PUT: {
        if (MCIERROR err = checkFlags(flags, MCI_DGV_RECT | MCI_DGV_PUT_SOURCE | MCI_DGV_PUT_DESTINATION))
            return err;
        // Only the destination can be placed: the whole picture is always shown.
        if (flags & MCI_DGV_PUT_SOURCE)
            return MCIERR_UNSUPPORTED_FUNCTION;
        if (!(flags & MCI_DGV_PUT_DESTINATION))
            return MCIERR_MISSING_PARAMETER;
        mci::Put put;
        put.wait = wait;
        // Without MCI_DGV_RECT the destination stays empty, which asks for the natural size again,
        // and the record is not read.
        if (flags & MCI_DGV_RECT) {
            const auto* p = static_cast<const MCI_DGV_PUT_PARMS*>(param);
            if (!p)
                return MCIERR_MISSING_PARAMETER;
            put.destination = p->rc;
        }
        return device.put(put);
    }
    case MCI_WINDOW: {
        if (MCIERROR err = checkFlags(flags, MCI_DGV_WINDOW_HWND))
            return err;
        mci::Window window;
        window.wait = wait;
        if (flags & MCI_DGV_WINDOW_HWND) {
            const auto* p = static_cast<const MCI_DGV_WINDOW_PARMS*>(param);
            if (!p)
                return MCIERR_MISSING_PARAMETER;
            // Set even when hWnd is null: a null surface means drawn nowhere, while an empty
            // optional changes nothing.
            window.surface = p->hWnd;
        }
        return device.window(window);
    }
    case MCI_GETDEVCAPS: {
        if (MCIERROR err = checkFlags(flags, MCI_GETDEVCAPS_ITEM))
            return err;
        auto* p = static_cast<MCI_GETDEVCAPS_PARMS*>(param);
        if (!(flags & MCI_GETDEVCAPS_ITEM) || !p)
            return MCIERR_MISSING_PARAMETER;
        // Guards the cast to mci::Capability below, so this list and that enum must change
        // together.
        switch (p->dwItem) {
        case MCI_GETDEVCAPS_CAN_PLAY:
        case MCI_GETDEVCAPS_HAS_AUDIO:
        case MCI_GETDEVCAPS_HAS_VIDEO:
        case MCI_GETDEVCAPS_USES_FILES:
            break;
        default:
            return MCIERR_BAD_CONSTANT;
        }
        mci::Capabilities capabilities;
        capabilities.wait = wait;
        capabilities.item = mci::Capability(p->dwItem);
        std::uint32_t answer = 0;
        const MCIERROR err = device.capabilities(capabilities, answer);
        if (!err)
            p->dwReturn = answer;
        return err;
    }
    case MCI_INFO: {
        if (MCIERROR err = checkFlags(flags, MCI_INFO_PRODUCT | MCI_INFO_FILE | MCI_DGV_INFO_AUDIO_STREAM))
            return err;
        const bool product = flags & MCI_INFO_PRODUCT;
        const bool file = flags & MCI_INFO_FILE;
        const bool stream = flags & MCI_DGV_INFO_AUDIO_STREAM;
        const int asked = int(product) + int(file) + int(stream);
        // One text for each call: 0 asked is a missing parameter, 2 or 3 are flags that do not go
        // together.
        if (asked != 1)
            return asked ? MCIERR_FLAGS_NOT_COMPATIBLE : MCIERR_MISSING_PARAMETER;
        auto* p = static_cast<MCI_INFO_PARMS*>(param);
        if (!p)
            return MCIERR_MISSING_PARAMETER;
        mci::Info info;
        info.wait = wait;
        info.file = file;
        if (stream) {
            // The longer record: the stream's number follows the buffer.
            const std::uint32_t number = static_cast<const MCI_DGV_INFO_PARMS*>(param)->dwNumber;
            // Streams count from 1. Whether the movie has that many is for the device to say.
            if (number == 0)
                return MCIERR_OUTOFRANGE;
            info.audioStream = number;
        }
        QByteArray answer;
        if (MCIERROR err = device.info(info, answer))
            return err;
        // The caller's buffer is checked only here, so an error from the device comes before one
        // about the buffer.
        return copyText(answer, p->lpstrReturn, p->dwRetSize);
    }
    case MCI_SETAUDIO: {
        if (MCIERROR err = checkFlags(flags, MCI_DGV_SETAUDIO_ITEM | MCI_DGV_SETAUDIO_VALUE))
            return err;
        const auto* p = static_cast<const MCI_DGV_SETAUDIO_PARMS*>(param);
        if (!(flags & MCI_DGV_SETAUDIO_ITEM) || !(flags & MCI_DGV_SETAUDIO_VALUE) || !p)
            return MCIERR_MISSING_PARAMETER;
        mci::SetAudio set;
        set.wait = wait;
        set.value = p->dwValue;
        // Checks the value by its item, so the device can rely on its range. Values are unsigned:
        // a caller's -1 arrives as 4294967295 and fails the upper limits.
        switch (p->dwItem) {
        case MCI_DGV_SETAUDIO_SOURCE:
            if (p->dwValue > MCI_DGV_SETAUDIO_SOURCE_AVERAGE)
                return MCIERR_BAD_CONSTANT;
            break;
        case MCI_DGV_SETAUDIO_STREAM:
            // Only the lower end is checked, as the number of streams is known to the device
            // alone.
            if (p->dwValue == 0)
                return MCIERR_OUTOFRANGE;
            break;
        case MCI_DGV_SETAUDIO_VOLUME:
            if (p->dwValue > 100)
                return MCIERR_OUTOFRANGE;
            break;
        case MCI_DGV_SETAUDIO_MUTE:
            if (p->dwValue > 1)
                return MCIERR_BAD_CONSTANT;
            break;
        default:
            return MCIERR_BAD_CONSTANT;
        }
        set.item = mci::SetAudio::Item(p->dwItem);
        return device.setAudio(set);
    }
    default:
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
}
} // namespace

MCIERROR mciSendCommandA(MCIDEVICEID deviceId, std::uint32_t message, std::uint32_t flags, void* param)
{
    // Open and system queries come before the lookup, because neither is addressed to an open
    // device.
    if (message == MCI_OPEN) {
        if (deviceId != 0)
            return MCIERR_INVALID_DEVICE_ID;
        return openDevice(flags, static_cast<MCI_OPEN_PARMS*>(param));
    }
    if (message == MCI_SYSINFO) {
        if (deviceId != MCI_ALL_DEVICE_ID)
            return MCIERR_INVALID_DEVICE_ID;
        return systemInfo(flags, static_cast<MCI_SYSINFO_PARMS*>(param));
    }
    auto& devices = registry().devices;
    const auto it = devices.find(deviceId);
    if (it == devices.end())
        return MCIERR_INVALID_DEVICE_ID;
    // A reference of its own: a close sent while the command runs drops only the registry's, and
    // the device lives until this returns.
    std::shared_ptr<MciDevice> device = it->second;
    const MCIERROR result = dispatch(*device, message, flags, param);
    // By id and not by the iterator: a close sent during the command may have removed the entry
    // already, and erasing an absent id does nothing.
    if (message == MCI_CLOSE)
        devices.erase(deviceId); // released whatever the device answered
    return result;
}

void registerMciDeviceType(const QByteArray& name, MciDeviceFactory factory)
{
    // A known name keeps its place and its first spelling; only the factory changes. Devices
    // already open are not touched.
    const int i = findType(name);
    if (i >= 0)
        registry().types[i].second = std::move(factory);
    else
        registry().types.append({name, std::move(factory)});
}

bool unregisterMciDeviceType(const QByteArray& name)
{
    const int i = findType(name);
    if (i < 0)
        return false;
    // Open devices of the type stay open, but the types after it move down by one in the
    // MCI_SYSINFO numbering.
    registry().types.removeAt(i);
    return true;
}

QList<QByteArray> mciDeviceTypes()
{
    QList<QByteArray> names;
    for (const auto& t : registry().types)
        names.append(t.first);
    return names;
}

// Counts a device from before its open is tried, so one whose notified open has not ended yet is
// included.
int openMciDeviceCount()
{
    return static_cast<int>(registry().devices.size());
}

namespace {
std::map<int, MciTypeAudioListener>& typeAudioListeners()
{
    static std::map<int, MciTypeAudioListener> listeners;
    return listeners;
}
} // namespace

int addMciTypeAudioListener(MciTypeAudioListener listener)
{
    // Ids count up from 1, and a removed listener's id is not given out again.
    static int lastId = 0;
    typeAudioListeners()[++lastId] = std::move(listener);
    return lastId;
}

void removeMciTypeAudioListener(int id)
{
    typeAudioListeners().erase(id);
}

void tellMciTypeAudio(const QByteArray& type, std::uint32_t volume, bool mute)
{
    // A listener may go while it is told.
    const std::map<int, MciTypeAudioListener> now = typeAudioListeners();
    // Goes through the copy but asks the live map before each call. If listener 1 removes 2 and
    // adds 4 to a list of 1, 2 and 3, then 1 and 3 are told now, and 4 from the next change on.
    for (const auto& [id, listener] : now)
        if (typeAudioListeners().count(id))
            listener(type, volume, mute);
}
