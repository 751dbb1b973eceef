#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

struct mpv_handle;

// The settings of one libmpv device type, kept in the program's settings file
// under [Devices] with the type name as prefix.
struct MpvSettings {
    int volume = 100; // 0..100
    bool mute = false;
    // The sound device by the engine's name for it; "auto": the desktop's
    // choice; "none": no sound output at all.
    QString audioOutput = QStringLiteral("auto");
    bool hardwareDecoding = false;
    bool deinterlace = false;
    bool keepAspect = false; // black bars instead of a stretched picture

    // Values a user edited into the file that make no sense fall back to the defaults.
    static MpvSettings load(const QByteArray& deviceType);
    // Stores them and hands them to every open device of the type.
    bool save(const QByteArray& deviceType) const;

    bool operator==(const MpvSettings&) const = default;

    // Told the new settings of a type whenever they are saved; the returned
    // object ends the watch when destroyed.
    class Watch;
    static std::unique_ptr<Watch> watch(const QByteArray& deviceType, std::function<void(const MpvSettings&)> changed);
};

class MpvSettings::Watch {
public:
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

private:
    friend struct MpvSettings;
    Watch() = default;
};

// Puts settings into an engine that is about to start.
void applyMpvSettings(mpv_handle* mpv, const MpvSettings& settings);
// Once the engine runs: chooses the sound device of `applied` and puts every
// later change of the type's settings into the engine. Destroy the result
// before the engine.
std::unique_ptr<MpvSettings::Watch> followMpvSettings(mpv_handle* mpv, const QByteArray& deviceType,
                                                      const MpvSettings& applied);

struct MpvAudioDevice {
    QString name;
    QString description;
};
// The sound outputs the engine can use, "auto" first.
QList<MpvAudioDevice> mpvAudioDevices(mpv_handle* mpv);
