#include "playback/mpv/mpvsettings.h"
#include "playback/mci/mcidevice.h"
#include "platform/settings.h"

#include <mpv/client.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <list>

namespace {
QString key(const QByteArray& deviceType, const char* name)
{
    return QStringLiteral("Devices/%1/%2").arg(QString::fromLatin1(deviceType), QLatin1String(name));
}

struct Watcher {
    const MpvSettings::Watch* owner;
    QByteArray type;
    std::function<void(const MpvSettings&)> changed;
};

std::list<Watcher>& watchers()
{
    // Never destroyed: devices still open when the program ends let go of
    // their watch after static objects are gone.
    static auto* list = new std::list<Watcher>;
    return *list;
}

// A device name as the engine gives it: printable, one line, not long.
bool plausibleDeviceName(const QString& name)
{
    if (name.isEmpty() || name.size() > 256)
        return false;
    for (QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

void setOption(mpv_handle* mpv, const char* name, const QByteArray& value, bool running)
{
    // An option this engine version lacks is no reason to refuse the movie.
    if (running)
        mpv_set_property_string(mpv, name, value.constData());
    else
        mpv_set_option_string(mpv, name, value.constData());
}

constexpr const char* noSound = "none";

// Sound outputs are tried only where their server or card is present: a
// library looking for one that is not there complains on standard error.
bool outputPresent(const QByteArray& name)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    auto exists = [](const QByteArray& path) { return !path.isEmpty() && QFileInfo::exists(QFile::decodeName(path)); };
    if (name == "pulse")
        return qEnvironmentVariableIsSet("PULSE_SERVER") || exists(runtime + "/pulse/native")
            || exists("/run/pulse/native") || exists("/var/run/pulse/native");
    if (name == "pipewire")
        return qEnvironmentVariableIsSet("PIPEWIRE_REMOTE") || exists(runtime + "/pipewire-0");
    const QDir cards(QStringLiteral("/dev/snd"));
    return !cards.entryList({QStringLiteral("pcmC*")}, QDir::System).isEmpty(); // alsa
}

// "null" when no sound is wanted or no output is here: then no sound is
// decoded at all.
QByteArray audioDrivers(const MpvSettings& s)
{
    if (s.audioOutput == QLatin1String(noSound))
        return "null";
    // The desktop's sound servers, then the card itself; no exotic outputs.
    QByteArrayList present;
    for (const QByteArray& name : {QByteArray("pulse"), QByteArray("pipewire"), QByteArray("alsa")})
        if (outputPresent(name))
            present << name;
    return present.isEmpty() ? QByteArray("null") : present.join(',');
}

void setAudioDrivers(mpv_handle* mpv, const MpvSettings& s, bool running)
{
    const QByteArray drivers = audioDrivers(s);
    setOption(mpv, "ao", drivers, running);
    // How much sound the sound server holds. At the engine's 100 ms it asks
    // for more so often that its requests wake two of the engine's threads
    // some 100 times a second, a third of all the hand-overs of a Video CD's
    // play; at 200 ms the whole play takes about 30% fewer hand-overs and
    // 15% less CPU, and a change of volume or mute is heard 0.1 s later.
    if (!running)
        setOption(mpv, "pulse-buffer", "200", false);
    if (drivers == "null" && !running)
        setOption(mpv, "aid", "no", false);
    else if (drivers != "null" && running)
        setOption(mpv, "aid", "auto", true); // a movie opened without sound
}

bool deviceListed(mpv_handle* mpv, const QString& name)
{
    for (const MpvAudioDevice& d : mpvAudioDevices(mpv))
        if (d.name == name)
            return true;
    return false;
}
} // namespace

MpvSettings MpvSettings::load(const QByteArray& deviceType)
{
    MpvSettings s;
    auto settings = openSettings();
    QSettings& file = *settings;
    s.hardwareDecoding = file.value(key(deviceType, "HardwareDecoding"), s.hardwareDecoding).toBool();
    s.deinterlace = file.value(key(deviceType, "Deinterlace"), s.deinterlace).toBool();
    s.keepAspect = file.value(key(deviceType, "KeepAspect"), s.keepAspect).toBool();
    s.mute = file.value(key(deviceType, "Mute"), s.mute).toBool();
    const QString output = file.value(key(deviceType, "AudioOutput"), s.audioOutput).toString();
    if (plausibleDeviceName(output))
        s.audioOutput = output;
    bool ok = false;
    const int volume = file.value(key(deviceType, "Volume"), s.volume).toInt(&ok);
    if (ok && volume >= 0 && volume <= 100)
        s.volume = volume;
    return s;
}

bool MpvSettings::save(const QByteArray& deviceType) const
{
    bool stored = false;
    {
        auto settings = openSettings();
        QSettings& file = *settings;
        file.setValue(key(deviceType, "Volume"), volume);
        file.setValue(key(deviceType, "Mute"), mute);
        file.setValue(key(deviceType, "AudioOutput"), audioOutput);
        file.setValue(key(deviceType, "HardwareDecoding"), hardwareDecoding);
        file.setValue(key(deviceType, "Deinterlace"), deinterlace);
        file.setValue(key(deviceType, "KeepAspect"), keepAspect);
        file.sync();
        stored = file.status() == QSettings::NoError;
    }
    // The open devices take the settings even when the file could not keep them.
    const std::list<Watcher> current = watchers();
    for (const Watcher& w : current)
        if (w.type.compare(deviceType, Qt::CaseInsensitive) == 0)
            w.changed(*this);
    tellMciTypeAudio(deviceType, std::uint32_t(volume), mute);
    return stored;
}

std::unique_ptr<MpvSettings::Watch> MpvSettings::watch(const QByteArray& deviceType,
                                                         std::function<void(const MpvSettings&)> changed)
{
    std::unique_ptr<Watch> watch(new Watch);
    watchers().push_back({watch.get(), deviceType, std::move(changed)});
    return watch;
}

MpvSettings::Watch::~Watch()
{
    watchers().remove_if([this](const Watcher& w) { return w.owner == this; });
}

namespace {
void putSettings(mpv_handle* mpv, const MpvSettings& s, const MpvSettings* previous)
{
    const bool running = previous != nullptr;
    if (!running || previous->volume != s.volume)
        setOption(mpv, "volume", QByteArray::number(s.volume), running);
    if (!running || previous->mute != s.mute)
        setOption(mpv, "mute", s.mute ? "yes" : "no", running);
    if (!running || previous->hardwareDecoding != s.hardwareDecoding)
        setOption(mpv, "hwdec", s.hardwareDecoding ? "auto-safe" : "no", running);
    if (!running || previous->deinterlace != s.deinterlace)
        setOption(mpv, "deinterlace", s.deinterlace ? "yes" : "no", running);
    if (!running || previous->keepAspect != s.keepAspect)
        setOption(mpv, "keepaspect", s.keepAspect ? "yes" : "no", running);
    if (running && previous->audioOutput != s.audioOutput) {
        const bool silent = s.audioOutput == QLatin1String(noSound);
        // A device that has gone (unplugged) leaves the choice to the desktop.
        const bool known = silent || s.audioOutput == QLatin1String("auto") || deviceListed(mpv, s.audioOutput);
        setOption(mpv, "audio-device", known && !silent ? s.audioOutput.toUtf8() : QByteArray("auto"), true);
        if (silent || previous->audioOutput == QLatin1String(noSound)) {
            // Sound output on or off needs the engine's output opened anew,
            // and the sound track of a movie opened without sound turned on.
            setAudioDrivers(mpv, s, true);
            const char* reload[] = {"ao-reload", nullptr};
            mpv_command(mpv, reload);
        }
    }
}
} // namespace

void applyMpvSettings(mpv_handle* mpv, const MpvSettings& settings)
{
    setAudioDrivers(mpv, settings, false);
    putSettings(mpv, settings, nullptr);
}

std::unique_ptr<MpvSettings::Watch> followMpvSettings(mpv_handle* mpv, const QByteArray& deviceType,
                                                      const MpvSettings& applied)
{
    // The device list is known only now; until here the desktop's device was set.
    auto current = std::make_shared<MpvSettings>(applied);
    if (applied.audioOutput != QLatin1String(noSound))
        current->audioOutput = QStringLiteral("auto");
    putSettings(mpv, applied, current.get());
    *current = applied;
    return MpvSettings::watch(deviceType, [mpv, current](const MpvSettings& changed) {
        putSettings(mpv, changed, current.get());
        *current = changed;
    });
}

QList<MpvAudioDevice> mpvAudioDevices(mpv_handle* mpv)
{
    QList<MpvAudioDevice> devices;
    mpv_node list;
    if (!mpv || mpv_get_property(mpv, "audio-device-list", MPV_FORMAT_NODE, &list) < 0)
        return {{QStringLiteral("auto"), QString()}};
    if (list.format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < list.u.list->num; ++i) {
            const mpv_node& entry = list.u.list->values[i];
            if (entry.format != MPV_FORMAT_NODE_MAP)
                continue;
            MpvAudioDevice d;
            for (int k = 0; k < entry.u.list->num; ++k) {
                const mpv_node& v = entry.u.list->values[k];
                if (v.format != MPV_FORMAT_STRING)
                    continue;
                if (qstrcmp(entry.u.list->keys[k], "name") == 0)
                    d.name = QString::fromUtf8(v.u.string);
                else if (qstrcmp(entry.u.list->keys[k], "description") == 0)
                    d.description = QString::fromUtf8(v.u.string);
            }
            if (plausibleDeviceName(d.name))
                devices.append(d);
        }
    }
    mpv_free_node_contents(&list);
    if (devices.isEmpty() || devices.first().name != QLatin1String("auto"))
        devices.prepend({QStringLiteral("auto"), QString()});
    return devices;
}
