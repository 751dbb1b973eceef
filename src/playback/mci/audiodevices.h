#pragma once
#include "playback/mci/mcidevice.h"

// Sound-only device types with no engine behind them. They are listed like
// every type, answer capability and product queries, and refuse movies: the
// player's listing shows only the types that have video and use files.
class AudioOnlyDevice final : public MciDevice {
public:
    enum class Kind { CompactDisc, WaveFile };
    AudioOnlyDevice(Kind kind, QByteArray product);

    MCIERROR open(std::uint32_t flags, const char* element) override;
    MCIERROR command(std::uint32_t message, std::uint32_t flags, void* param) override;

private:
    Kind m_kind;
    QByteArray m_product;
};
