#pragma once
// What a device type plugs into the command layer: a factory registered by
// name, making devices that answer the commands after MCI_OPEN.
#include "playback/mci/mci.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>

// How an open sent with MCI_NOTIFY ended: 0 for a device ready to play,
// otherwise why it cannot play.
using MciOpenDone = std::function<void(MCIERROR)>;

class MciDevice {
public:
    virtual ~MciDevice() = default;
    // element is null when only the device type is opened (listing, configure).
    virtual MCIERROR open(std::uint32_t flags, const char* element) = 0;
    // The same, for MCI_NOTIFY: returns at once, with an error only for what
    // is wrong at once, and calls done once the device can play or cannot;
    // on the caller's thread, and never once the device has been closed.
    // A device that opens at once answers before it returns.
    virtual MCIERROR openNotify(std::uint32_t flags, const char* element, MciOpenDone done)
    {
        if (MCIERROR err = open(flags, element))
            return err;
        done(0);
        return 0;
    }
    // Every command after the open; MCI_CLOSE arrives here before the device
    // is destroyed, whatever it answers.
    virtual MCIERROR command(std::uint32_t message, std::uint32_t flags, void* param) = 0;
    // Told the id after a successful open.
    virtual void attached(MCIDEVICEID) {}
};

using MciDeviceFactory = std::function<std::unique_ptr<MciDevice>(const QByteArray& typeName)>;

// Names compare without regard to letter case. Registering a known name
// replaces its factory in place; a new name goes to the end of the listing.
void registerMciDeviceType(const QByteArray& name, MciDeviceFactory factory);
bool unregisterMciDeviceType(const QByteArray& name);
// The registered names in MCI_SYSINFO order.
QList<QByteArray> mciDeviceTypes();
// Devices open right now (all types).
int openMciDeviceCount();

// The types every program starts with: "WaveAudio", "CDAudio", "MPEGVideo",
// "ActiveMovie" (defined with the devices).
QList<QPair<QByteArray, MciDeviceFactory>> builtinMciDeviceTypes();

namespace mci {
// Unknown flags are refused so that a caller's mistake shows at once.
// MCI_WAIT is always allowed; MCI_NOTIFY only where the command layer
// takes it off first (MCI_OPEN).
MCIERROR checkFlags(std::uint32_t flags, std::uint32_t allowed);
// Copies text with a terminating zero; MCIERR_PARAM_OVERFLOW when it does not fit.
MCIERROR copyText(const QByteArray& text, char* buffer, std::uint32_t size);
} // namespace mci
