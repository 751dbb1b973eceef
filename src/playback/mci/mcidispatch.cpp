#include "playback/mci/mcidevice.h"
#include "playback/mci/mcinotify.h"

#include <QCoreApplication>
#include <QPointer>

#include <cstring>
#include <map>

namespace {
struct Registry {
    QList<QPair<QByteArray, MciDeviceFactory>> types;
    // Shared so that a device stays alive while one of its own commands runs a
    // dialog whose event loop might close it.
    std::map<MCIDEVICEID, std::shared_ptr<MciDevice>> devices;
    MCIDEVICEID lastId = 0;
};

Registry& registry()
{
    static Registry r = [] {
        Registry init;
        init.types = builtinMciDeviceTypes();
        return init;
    }();
    return r;
}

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
    do {
        ++r.lastId;
    } while (r.lastId == 0 || r.lastId == MCI_ALL_DEVICE_ID || r.devices.count(r.lastId));
    return r.lastId;
}

MCIERROR openDevice(std::uint32_t flags, MCI_OPEN_PARMS* parms)
{
    const bool notify = flags & MCI_NOTIFY;
    flags &= ~MCI_NOTIFY;
    if (MCIERROR err = mci::checkFlags(flags, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT))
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
    const auto entry = registry().types[type];
    std::shared_ptr<MciDevice> device = entry.second(entry.first);
    if (!device)
        return MCIERR_DRIVER_INTERNAL;
    const char* element = (flags & MCI_OPEN_ELEMENT) ? parms->lpstrElementName : nullptr;
    // Known under its id while it opens: a notified open may end later, and
    // the id closes it meanwhile.
    const MCIDEVICEID id = newDeviceId();
    registry().devices[id] = device;
    MCIERROR err = 0;
    if (notify) {
        QPointer<QObject> receiver(reinterpret_cast<QObject*>(parms->dwCallback));
        err = device->openNotify(flags, element, [receiver, id, device = std::weak_ptr<MciDevice>(device)](MCIERROR result) {
            // Only the device still open under its id tells of its open.
            const auto open = registry().devices.find(id);
            if (!receiver || open == registry().devices.end() || open->second != device.lock())
                return;
            QCoreApplication::postEvent(receiver, new MciNotifyEvent(id, result ? MCI_NOTIFY_FAILURE : MCI_NOTIFY_SUCCESSFUL,
                                                                     result));
        });
    } else {
        err = device->open(flags, element);
    }
    if (err) {
        registry().devices.erase(id);
        return err;
    }
    device->attached(id);
    parms->wDeviceID = id;
    return 0;
}

MCIERROR systemInfo(std::uint32_t flags, MCI_SYSINFO_PARMS* parms)
{
    if (MCIERROR err = mci::checkFlags(flags, MCI_SYSINFO_QUANTITY | MCI_SYSINFO_NAME))
        return err;
    const bool quantity = flags & MCI_SYSINFO_QUANTITY;
    const bool name = flags & MCI_SYSINFO_NAME;
    if (quantity && name)
        return MCIERR_FLAGS_NOT_COMPATIBLE;
    if (!quantity && !name)
        return MCIERR_MISSING_PARAMETER;
    if (!parms || !parms->lpstrReturn)
        return MCIERR_MISSING_PARAMETER;
    if (parms->wDeviceType != MCI_ALL_DEVICE_ID)
        return MCIERR_BAD_CONSTANT;
    const auto& types = registry().types;
    if (quantity) {
        if (parms->dwRetSize < 4)
            return MCIERR_PARAM_OVERFLOW;
        // The count as a 32-bit little-endian number at the start of the buffer.
        const auto count = static_cast<std::uint32_t>(types.size());
        for (int i = 0; i < 4; ++i)
            parms->lpstrReturn[i] = static_cast<char>((count >> (8 * i)) & 0xFF);
        return 0;
    }
    if (parms->dwNumber < 1 || parms->dwNumber > static_cast<std::uint32_t>(types.size()))
        return MCIERR_OUTOFRANGE;
    return mci::copyText(types[parms->dwNumber - 1].first, parms->lpstrReturn, parms->dwRetSize);
}
} // namespace

MCIERROR mciSendCommandA(MCIDEVICEID deviceId, std::uint32_t message, std::uint32_t flags, void* param)
{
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
    std::shared_ptr<MciDevice> device = it->second;
    const MCIERROR result = device->command(message, flags, param);
    if (message == MCI_CLOSE)
        devices.erase(deviceId); // released whatever the device answered
    return result;
}

void registerMciDeviceType(const QByteArray& name, MciDeviceFactory factory)
{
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

int openMciDeviceCount()
{
    return static_cast<int>(registry().devices.size());
}

namespace mci {
MCIERROR checkFlags(std::uint32_t flags, std::uint32_t allowed)
{
    if (flags & MCI_NOTIFY)
        return MCIERR_NOTIFY_NOT_SUPPORTED;
    if (flags & ~(allowed | MCI_WAIT))
        return MCIERR_UNRECOGNIZED_KEYWORD;
    return 0;
}

MCIERROR copyText(const QByteArray& text, char* buffer, std::uint32_t size)
{
    if (!buffer)
        return MCIERR_MISSING_PARAMETER;
    if (static_cast<qsizetype>(size) <= text.size()) {
        if (size > 0)
            buffer[0] = '\0';
        return MCIERR_PARAM_OVERFLOW;
    }
    std::memcpy(buffer, text.constData(), static_cast<std::size_t>(text.size()));
    buffer[text.size()] = '\0';
    return 0;
}
} // namespace mci
