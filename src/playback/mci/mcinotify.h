#pragma once
// The notification of a command sent with MCI_NOTIFY: posted to the QObject
// named by the record's dwCallback, on the thread that sent the command,
// once the command has ended. A device closed before that sends none.
#include "playback/mci/mci.h"

#include <QEvent>
#include <QObject>

class MciNotifyEvent : public QEvent {
public:
    MciNotifyEvent(MCIDEVICEID device, std::uint32_t status, MCIERROR error)
        : QEvent(type()), deviceId(device), notifyStatus(status), result(error)
    {
    }
    static QEvent::Type type()
    {
        static const auto registered = QEvent::Type(QEvent::registerEventType());
        return registered;
    }

    MCIDEVICEID deviceId;
    std::uint32_t notifyStatus;   // MCI_NOTIFY_SUCCESSFUL or MCI_NOTIFY_FAILURE
    MCIERROR result;              // 0, or why the command failed
};

// The record's callback for a receiver.
inline std::uintptr_t mciCallback(QObject* receiver)
{
    return reinterpret_cast<std::uintptr_t>(receiver);
}
