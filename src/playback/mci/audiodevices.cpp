/*
 * Plays nothing: an open without an element succeeds, so a type can be listed and asked about
 * itself, and an open with one is refused with an error that depends on the kind.
 */
#include "playback/mci/audiodevices.h"

AudioOnlyDevice::AudioOnlyDevice(Kind kind, QByteArray product)
    : m_kind(kind)
    , m_product(std::move(product))
{
}

MCIERROR AudioOnlyDevice::open(const mci::Open& open)
{
    if (!open.element)
        return 0;
    return m_kind == Kind::CompactDisc ? MCIERR_NO_FILES_ALLOWED : MCIERR_WAVE_FILE;
}

MCIERROR AudioOnlyDevice::status(const mci::Status& status, std::uint32_t& answer)
{
    // The mode is the one item with an answer when there is no movie; the others get the kind's
    // own error.
    if (status.item != mci::StatusItem::Mode)
        return noMovie();
    answer = m_kind == Kind::CompactDisc ? MCI_MODE_OPEN : MCI_MODE_NOT_READY;
    return 0;
}

MCIERROR AudioOnlyDevice::capabilities(const mci::Capabilities& capabilities, std::uint32_t& answer)
{
    switch (capabilities.item) {
    case mci::Capability::CanPlay:
    case mci::Capability::HasAudio:
        answer = 1;
        break;
    case mci::Capability::HasVideo:
        answer = 0;
        break;
    case mci::Capability::UsesFiles:
        answer = m_kind == Kind::WaveFile ? 1 : 0;
        break;
    }
    return 0;
}

MCIERROR AudioOnlyDevice::info(const mci::Info& info, QByteArray& answer)
{
    if (info.file || info.audioStream)
        return noMovie();
    // The product name needs no open element, so a listing can show it.
    answer = m_product;
    return 0;
}
