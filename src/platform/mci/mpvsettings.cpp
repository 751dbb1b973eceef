/*
 * Maps the MpvSettings struct to entries of the settings file and back. load starts from the
 * struct's defaults and replaces only what the file gives in usable form; save writes the fields
 * as they stand.
 */
#include "platform/mci/mpvsettings.h"
#include "platform/settings.h"

#include <QSettings>

namespace {
// Type "abc" and name "Volume" give "Devices/abc/Volume"; load and save must use the same names to
// find each other's values.
QString key(const QByteArray& deviceType, const char* name)
{
    return QStringLiteral("Devices/%1/%2").arg(QString::fromLatin1(deviceType), QLatin1String(name));
}
} // namespace

QStringList MpvSettings::audioOutputs()
{
    return {QStringLiteral("auto"), QStringLiteral("pulse"), QStringLiteral("pipewire"), QStringLiteral("alsa"),
            QStringLiteral("none")};
}

MpvSettings MpvSettings::load(const QByteArray& deviceType)
{
    MpvSettings s;
    auto settings = openSettings();
    QSettings& file = *settings;
    s.hardwareDecoding = file.value(key(deviceType, "HardwareDecoding"), s.hardwareDecoding).toBool();
    s.deinterlace = file.value(key(deviceType, "Deinterlace"), s.deinterlace).toBool();
    const QString ao = file.value(key(deviceType, "AudioOutput"), s.audioOutput).toString();
    if (audioOutputs().contains(ao))
        s.audioOutput = ao;
    bool ok = false;
    const int volume = file.value(key(deviceType, "Volume"), s.volume).toInt(&ok);
    // 150 parses but is out of range, "loud" does not parse: both leave the default of 100,
    // nothing is clamped.
    if (ok && volume >= 0 && volume <= 100)
        s.volume = volume;
    return s;
}

bool MpvSettings::save(const QByteArray& deviceType) const
{
    auto settings = openSettings();
    QSettings& file = *settings;
    file.setValue(key(deviceType, "HardwareDecoding"), hardwareDecoding);
    file.setValue(key(deviceType, "AudioOutput"), audioOutput);
    file.setValue(key(deviceType, "Deinterlace"), deinterlace);
    file.setValue(key(deviceType, "Volume"), volume);
    // Forces the write now, so that status() can report a failure of it.
    file.sync();
    return file.status() == QSettings::NoError;
}
