#pragma once
#include "platform/mci/mcidevice.h"
#include "platform/mci/mpvsettings.h"

#include <QPointer>
#include <QRect>

#include <optional>

struct mpv_handle;
struct mpv_event;
class DiscStream;
class VideoRenderer;
class VideoSurface;

// A movie device on libmpv: one engine per open device, playing exactly the
// local file it was opened with. Commands are synchronous; waits on the engine
// are bounded so that a broken file cannot freeze the caller.
class MpvDevice final : public MciDevice {
public:
    MpvDevice(QByteArray typeName, QByteArray product);
    ~MpvDevice() override;

    MCIERROR open(std::uint32_t flags, const char* element) override;
    MCIERROR command(std::uint32_t message, std::uint32_t flags, void* param) override;

    // Longest wait for the engine in one command.
    static constexpr int timeoutMs = 10000;

private:
    enum class Mode { Stopped, Playing, Paused };

    MCIERROR openFile(const QByteArray& path);
    MCIERROR play(std::uint32_t flags, const MCI_PLAY_PARMS* p);
    MCIERROR seek(std::uint32_t flags, const MCI_SEEK_PARMS* p);
    MCIERROR status(std::uint32_t flags, MCI_STATUS_PARMS* p);
    MCIERROR where(std::uint32_t flags, MCI_DGV_RECT_PARMS* p);
    MCIERROR put(std::uint32_t flags, const MCI_DGV_PUT_PARMS* p);
    MCIERROR window(std::uint32_t flags, const MCI_DGV_WINDOW_PARMS* p);
    MCIERROR devcaps(std::uint32_t flags, MCI_GETDEVCAPS_PARMS* p);
    MCIERROR info(std::uint32_t flags, MCI_INFO_PARMS* p);
    MCIERROR set(std::uint32_t flags, const MCI_SET_PARMS* p);

    // Moves to ms and waits until the engine stands there (paused).
    MCIERROR seekEngine(std::uint32_t ms);
    MCIERROR setPause(bool pause);
    MCIERROR setEnd(std::optional<std::uint32_t> ms);
    // Waits for events; handler returns a result to end the wait.
    template <typename Handler>
    MCIERROR waitEvents(Handler handler);
    void drainEvents();
    bool atEnd();
    std::uint32_t position();
    QRect destination() const;
    void updateTarget();
    void shutdown();

    QByteArray m_type;
    QByteArray m_product;
    QByteArray m_path;
    mpv_handle* m_mpv = nullptr;
    std::unique_ptr<VideoRenderer> m_renderer;
    bool m_loaded = false;
    std::uint32_t m_length = 0;
    int m_width = 0;
    int m_height = 0;
    Mode m_mode = Mode::Stopped;
    std::uint32_t m_playTo = 0;
    std::optional<std::uint32_t> m_heldAt; // a played range ended here
    std::uint32_t m_lastPosition = 0;
    QPointer<VideoSurface> m_surface;
    std::optional<QRect> m_destination;

    // Discs that the engine cannot read from a path, and the settings that
    // follow the configuration dialog.
    std::unique_ptr<DiscStream> m_disc;
    std::unique_ptr<MpvSettings::Watch> m_settingsWatch;
};
