#pragma once
#include "playback/mci/mcidevice.h"

// Sound-only device types with no engine behind them. They are listed like
// every type, answer capability and product queries, and refuse movies: the
// player's listing shows only the types that have video and use files.
class AudioOnlyDevice final : public MciDevice {
public:
    enum class Kind { CompactDisc, WaveFile };
    AudioOnlyDevice(Kind kind, QByteArray product);

    MCIERROR open(const mci::Open& open) override;
    MCIERROR close(const mci::Command&) override { return 0; }
    MCIERROR play(const mci::Play&) override { return noMovie(); }
    MCIERROR seek(const mci::Seek&) override { return noMovie(); }
    MCIERROR stop(const mci::Command&) override { return noMovie(); }
    MCIERROR pause(const mci::Command&) override { return noMovie(); }
    MCIERROR resume(const mci::Command&) override { return noMovie(); }
    MCIERROR set(const mci::Set&) override { return noMovie(); }
    MCIERROR status(const mci::Status& status, std::uint32_t& answer) override;
    MCIERROR where(const mci::Where&, MciRect&) override { return noMovie(); }
    MCIERROR put(const mci::Put&) override { return noMovie(); }
    MCIERROR window(const mci::Window&) override { return noMovie(); }
    MCIERROR capabilities(const mci::Capabilities& capabilities, std::uint32_t& answer) override;
    MCIERROR info(const mci::Info& info, QByteArray& answer) override;
    MCIERROR configure(const mci::Command&) override { return MCIERR_UNSUPPORTED_FUNCTION; }

private:
    // What every command about a movie answers: there is none.
    MCIERROR noMovie() const { return m_kind == Kind::CompactDisc ? MCIERR_NO_DISC : MCIERR_NO_ELEMENT; }

    Kind m_kind;
    QByteArray m_product;
};
