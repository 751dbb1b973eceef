#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// The settings of one libmpv device type, kept in the program's settings file
// under [Devices] with the type name as prefix.
struct MpvSettings {
    bool hardwareDecoding = false;
    QString audioOutput = QStringLiteral("auto"); // one of audioOutputs()
    bool deinterlace = false;
    int volume = 100; // 0..100

    static QStringList audioOutputs(); // "auto", "pulse", "pipewire", "alsa", "none"
    // Values a user edited into the file that make no sense fall back to the defaults.
    static MpvSettings load(const QByteArray& deviceType);
    bool save(const QByteArray& deviceType) const;

    bool operator==(const MpvSettings&) const = default;
};
