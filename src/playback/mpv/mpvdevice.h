#pragma once
#include "playback/mci/mcidevice.h"
#include "playback/mpv/movieprobe.h"
#include "playback/mpv/mpvsettings.h"
#include "platform/backgroundjob.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

struct mpv_handle;
struct mpv_event;
class DiscStream;
class VideoRenderer;
class VideoSurface;

// A movie device on libmpv: one engine per open device, playing exactly the
// local file it was opened with. Commands return once the engine has taken
// them: a seek or a play does not wait for the picture at the new place (so a
// burst of seeks costs one), unless MCI_WAIT asks for it. Waits on the engine
// are bounded so that a broken file cannot freeze the caller. An open with
// MCI_NOTIFY waits for nothing: the file (a disc's directories among them) is
// looked at on a thread of its own, the engine loads it while the caller's
// event loop runs on, and the engine's state arrives as events. Nor does a
// close: the engine ends on a thread of its own, giving up a read that a
// stalled drive holds.
class MpvDevice final : public MciDevice {
public:
    MpvDevice(QByteArray typeName, QByteArray product);
    ~MpvDevice() override;

    MCIERROR open(const mci::Open& open) override;
    MCIERROR openNotify(const mci::Open& open, MciOpenDone done) override;
    MCIERROR close(const mci::Command& close) override;
    MCIERROR play(const mci::Play& play) override;
    MCIERROR seek(const mci::Seek& seek) override;
    MCIERROR stop(const mci::Command& stop) override;
    MCIERROR pause(const mci::Command& pause) override;
    MCIERROR resume(const mci::Command& resume) override;
    MCIERROR set(const mci::Set& set) override;
    MCIERROR status(const mci::Status& status, std::uint32_t& answer) override;
    MCIERROR where(const mci::Where& where, MciRect& answer) override;
    MCIERROR put(const mci::Put& put) override;
    MCIERROR window(const mci::Window& window) override;
    MCIERROR capabilities(const mci::Capabilities& capabilities, std::uint32_t& answer) override;
    MCIERROR info(const mci::Info& info, QByteArray& answer) override;
    MCIERROR configure(const mci::Command& configure) override;
    MCIERROR setAudio(const mci::SetAudio& set) override;

    // Engines of closed devices whose end has not come yet: they end on
    // threads of their own, and the program waits for them as it ends.
    static int endingEngines();

    // Longest wait for the engine in one command.
    static constexpr int timeoutMs = 10000;
    // The end of a movie whose length the engine cannot tell (its length
    // reads as 0): every place up to here may lie inside it.
    static constexpr std::uint32_t unknownEnd = 0x7FFFFFFF;
    // Longest look for whether a file tells its length.
    static constexpr int lengthProbeMs = 1000;

private:
    enum class Mode { Stopped, Playing, Paused };

    // What a file is, found out before the engine starts; on any thread.
    struct Examined {
        MCIERROR error = 0;
        QByteArray path;   // null: the device type alone
        std::unique_ptr<DiscStream> disc;
        MovieProbe probe;
        bool lengthGuessed = false;
        bool localDisk = false;   // read without stalls: no reading thread needed
    };
    static Examined examine(const QByteArray& path);
    void examined(Examined examined);
    // The engine, made and loading the file when there is one.
    MCIERROR startEngine(Examined& examined);
    // How far loading has come: nothing yet while it goes on, 0 once the
    // movie can play, else why it cannot.
    std::optional<MCIERROR> loadState();
    MCIERROR loadError(MCIERROR waited) const;
    void loaded();
    void finishOpen(MCIERROR result);
    // 0 when the engine runs (else the commands fail), and for the commands
    // about the movie, when one is loaded.
    MCIERROR engineState() const;
    MCIERROR movieState() const;

    // Moves to ms; with wait, until the engine stands there.
    MCIERROR seekEngine(std::uint32_t ms, bool wait);
    MCIERROR setPause(bool pause);
    MCIERROR setEnd(std::optional<std::uint32_t> ms);
    void setQuietOptions();
    // Takes the engine's events as they come; done() ends the wait with a result.
    template <typename Done>
    MCIERROR waitUntil(Done done);
    void handleEvent(const mpv_event* ev);
    void drainEvents();
    static void onWakeup(void* self);
    bool atEnd();
    void observe(const mpv_event* ev);
    std::uint32_t position();
    // The engine's clock into m_lastPosition, kept within the movie.
    void readEnginePosition();
    // The movie's end, or without a length the furthest place known.
    std::uint32_t furthestKnownPlace();
    QRect destination() const;
    // The movie's sound streams as the engine lists them: each one's id,
    // channels and language.
    struct AudioStream {
        std::int64_t id = 0;
        std::int64_t channels = 0;
        QByteArray language;
    };
    QList<AudioStream> audioStreams() const;
    MCIERROR applyAudioSource(mci::AudioSource source);
    void updateTarget();
    // A picture shown at half its stored size or less is decoded at half
    // its size: MPEG decoders do that inside their transform, which saves
    // most of what scaling the whole picture down afterwards costs.
    void followShownScale();
    void shutdown();

    QByteArray m_type;
    QByteArray m_product;
    QByteArray m_path;
    mpv_handle* m_mpv = nullptr;
    std::unique_ptr<VideoRenderer> m_renderer;
    bool m_loaded = false;
    bool m_typeAlone = false;     // opened without a movie
    std::uint32_t m_length = 0;   // 0: the engine cannot tell it
    bool m_lengthGuessed = false; // the engine's length would be a guess
    int m_width = 0;
    int m_height = 0;
    // The stored size of the picture, and whether it is decoded at half of it.
    QSize m_storedSize;
    bool m_halfDecodable = false;   // an MPEG-1 or MPEG-2 picture
    bool m_decodedAtHalf = false;
    Mode m_mode = Mode::Stopped;
    std::uint32_t m_playTo = 0;
    std::optional<std::uint32_t> m_heldAt; // a played range ended here
    // Where the device stands until it plays: the start once opened, the
    // place sought. The engine's own clock may read the first picture's time.
    std::optional<std::uint32_t> m_standing;
    std::uint32_t m_lastPosition = 0;
    bool m_seeking = false;       // a seek the engine has not finished
    QDeadlineTimer m_seekDeadline;
    // What the engine told about the file being opened.
    bool m_fileLoaded = false;
    bool m_fileEnded = false;
    bool m_tracksChecked = false;
    QByteArray m_loadingPath;
    // The engine's state as it tells it, observed rather than asked for.
    qint64 m_pictureWidth = 0;
    qint64 m_pictureHeight = 0;
    bool m_eofReached = false;
    // A notified open under way: its end, its look at the file, its time limit.
    MciOpenDone m_openDone;
    QObject m_bridge;             // the window's thread takes the engine's events here
    BackgroundJob m_examination{&m_bridge};
    QTimer m_openTimer;
    std::atomic<bool> m_drainPosted{false};
    // The sound: how its sides reach the speakers, and the stream that
    // plays (its place among the movie's streams, from 1; 0: none).
    mci::AudioSource m_audioSource = mci::AudioSource::Stereo;
    std::uint32_t m_audioStream = 0;
    QPointer<VideoSurface> m_surface;
    std::optional<QRect> m_destination;

    // Discs that the engine cannot read from a path, and the settings that
    // follow the configuration dialog.
    std::unique_ptr<DiscStream> m_disc;
    std::unique_ptr<MpvSettings::Watch> m_settingsWatch;
};
