#pragma once
// What a device type plugs into the command layer: a factory registered by
// name, making devices that answer the commands. The command layer reads
// each record and checks its flags; a device is handed only well-formed
// commands, as the values they carry, and answers what they ask.
#include "playback/mci/mci.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

// How an open sent with MCI_NOTIFY ended: 0 for a device ready to play,
// otherwise why it cannot play.
using MciOpenDone = std::function<void(MCIERROR)>;

namespace mci {
// Every command may carry MCI_WAIT; a device that ends each command before
// it answers may leave it alone.
struct Command {
    bool wait = false;
};

struct Open : Command {
    const char* element = nullptr;   // null: the device type alone (listing, configure)
};

// From and to in milliseconds; without from, from where the device stands;
// without to, to the end.
struct Play : Command {
    std::optional<std::uint32_t> from;
    std::optional<std::uint32_t> to;
};

struct Seek : Command {
    enum class Target { Place, Start, End } target = Target::Place;
    std::uint32_t place = 0;         // ms, for Target::Place
};

struct Set : Command {
    std::optional<std::uint32_t> timeFormat;   // none: nothing to set
};

enum class StatusItem : std::uint32_t {
    Length = MCI_STATUS_LENGTH,
    Position = MCI_STATUS_POSITION,
    Mode = MCI_STATUS_MODE,
    TimeFormat = MCI_STATUS_TIME_FORMAT,
    Ready = MCI_STATUS_READY,
    AudioSource = MCI_DGV_STATUS_AUDIO_SOURCE,
    AudioStream = MCI_DGV_STATUS_AUDIO_STREAM,
    AudioStreams = MCI_DGV_STATUS_AUDIO_STREAMS,
    Volume = MCI_DGV_STATUS_VOLUME,
    Mute = MCI_DGV_STATUS_MUTE,
};
struct Status : Command {
    StatusItem item = StatusItem::Mode;
};

struct Where : Command {
    bool destination = false;        // else the source: the movie's own size
};

struct Put : Command {
    std::optional<MciRect> destination;   // none: the whole natural size again
};

struct Window : Command {
    std::optional<VideoSurface*> surface;   // none: nothing changes; null: drawn nowhere
};

enum class Capability : std::uint32_t {
    CanPlay = MCI_GETDEVCAPS_CAN_PLAY,
    HasAudio = MCI_GETDEVCAPS_HAS_AUDIO,
    HasVideo = MCI_GETDEVCAPS_HAS_VIDEO,
    UsesFiles = MCI_GETDEVCAPS_USES_FILES,
};
struct Capabilities : Command {
    Capability item = Capability::CanPlay;
};

struct Info : Command {
    bool file = false;               // else the product name
    std::optional<std::uint32_t> audioStream;   // else file or product
};

// How the two sides of the sound reach the speakers.
enum class AudioSource : std::uint32_t {
    Stereo = MCI_DGV_SETAUDIO_SOURCE_STEREO,
    Left = MCI_DGV_SETAUDIO_SOURCE_LEFT,
    Right = MCI_DGV_SETAUDIO_SOURCE_RIGHT,
    Average = MCI_DGV_SETAUDIO_SOURCE_AVERAGE,
};
// One change of the sound, its value checked for its kind: a source, a
// stream number from 1 (the device knows how many it has), a volume of 0 to
// 100, mute 0 or 1.
struct SetAudio : Command {
    enum class Item : std::uint32_t {
        Source = MCI_DGV_SETAUDIO_SOURCE,
        Stream = MCI_DGV_SETAUDIO_STREAM,
        Volume = MCI_DGV_SETAUDIO_VOLUME,
        Mute = MCI_DGV_SETAUDIO_MUTE,
    } item = Item::Source;
    std::uint32_t value = 0;
};
} // namespace mci

class MciDevice {
public:
    virtual ~MciDevice() = default;

    virtual MCIERROR open(const mci::Open& open) = 0;
    // The same, for MCI_NOTIFY: returns at once, with an error only for what
    // is wrong at once, and calls done once the device can play or cannot;
    // on the caller's thread, and never once the device has been closed.
    // A device that opens at once answers before it returns.
    virtual MCIERROR openNotify(const mci::Open& open, MciOpenDone done)
    {
        if (MCIERROR err = this->open(open))
            return err;
        done(0);
        return 0;
    }
    // Told the id after a successful open.
    virtual void attached(MCIDEVICEID) {}
    // The device is destroyed after its close, whatever it answers.
    virtual MCIERROR close(const mci::Command& close) = 0;

    virtual MCIERROR play(const mci::Play& play) = 0;
    virtual MCIERROR seek(const mci::Seek& seek) = 0;
    virtual MCIERROR stop(const mci::Command& stop) = 0;
    virtual MCIERROR pause(const mci::Command& pause) = 0;
    virtual MCIERROR resume(const mci::Command& resume) = 0;
    virtual MCIERROR set(const mci::Set& set) = 0;
    virtual MCIERROR status(const mci::Status& status, std::uint32_t& answer) = 0;
    virtual MCIERROR where(const mci::Where& where, MciRect& answer) = 0;
    virtual MCIERROR put(const mci::Put& put) = 0;
    virtual MCIERROR window(const mci::Window& window) = 0;
    virtual MCIERROR capabilities(const mci::Capabilities& capabilities, std::uint32_t& answer) = 0;
    // The text; the command layer copies it into the caller's buffer.
    virtual MCIERROR info(const mci::Info& info, QByteArray& answer) = 0;
    // The device's own settings dialog.
    virtual MCIERROR configure(const mci::Command& configure) = 0;
    // The sound; a device without any refuses it.
    virtual MCIERROR setAudio(const mci::SetAudio&) { return MCIERR_UNSUPPORTED_FUNCTION; }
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

// A device type's volume (0 to 100) or mute changed: by a device of the
// type, or by its settings dialog. Listeners are called on the thread that
// changed it, the program's own.
using MciTypeAudioListener = std::function<void(const QByteArray& type, std::uint32_t volume, bool mute)>;
int addMciTypeAudioListener(MciTypeAudioListener listener);
void removeMciTypeAudioListener(int id);
void tellMciTypeAudio(const QByteArray& type, std::uint32_t volume, bool mute);

// The types every program starts with: "WaveAudio", "CDAudio", "MPEGVideo",
// "ActiveMovie" (defined with the devices).
QList<QPair<QByteArray, MciDeviceFactory>> builtinMciDeviceTypes();
