#include "playback/mci/audiodevices.h"

AudioOnlyDevice::AudioOnlyDevice(Kind kind, QByteArray product)
    : m_kind(kind)
    , m_product(std::move(product))
{
}

MCIERROR AudioOnlyDevice::open(std::uint32_t, const char* element)
{
    if (!element)
        return 0;
    return m_kind == Kind::CompactDisc ? MCIERR_NO_FILES_ALLOWED : MCIERR_WAVE_FILE;
}

MCIERROR AudioOnlyDevice::command(std::uint32_t message, std::uint32_t flags, void* param)
{
    switch (message) {
    case MCI_CLOSE:
        return mci::checkFlags(flags, 0);
    case MCI_GETDEVCAPS: {
        if (MCIERROR err = mci::checkFlags(flags, MCI_GETDEVCAPS_ITEM))
            return err;
        auto* p = static_cast<MCI_GETDEVCAPS_PARMS*>(param);
        if (!(flags & MCI_GETDEVCAPS_ITEM) || !p)
            return MCIERR_MISSING_PARAMETER;
        switch (p->dwItem) {
        case MCI_GETDEVCAPS_CAN_PLAY:
        case MCI_GETDEVCAPS_HAS_AUDIO:
            p->dwReturn = 1;
            return 0;
        case MCI_GETDEVCAPS_HAS_VIDEO:
            p->dwReturn = 0;
            return 0;
        case MCI_GETDEVCAPS_USES_FILES:
            p->dwReturn = m_kind == Kind::WaveFile ? 1 : 0;
            return 0;
        default:
            return MCIERR_BAD_CONSTANT;
        }
    }
    case MCI_INFO: {
        if (MCIERROR err = mci::checkFlags(flags, MCI_INFO_PRODUCT))
            return err;
        auto* p = static_cast<MCI_INFO_PARMS*>(param);
        if (!(flags & MCI_INFO_PRODUCT) || !p)
            return MCIERR_MISSING_PARAMETER;
        return mci::copyText(m_product, p->lpstrReturn, p->dwRetSize);
    }
    case MCI_STATUS: {
        if (MCIERROR err = mci::checkFlags(flags, MCI_STATUS_ITEM))
            return err;
        auto* p = static_cast<MCI_STATUS_PARMS*>(param);
        if (!(flags & MCI_STATUS_ITEM) || !p)
            return MCIERR_MISSING_PARAMETER;
        if (p->dwItem != MCI_STATUS_MODE)
            return m_kind == Kind::CompactDisc ? MCIERR_NO_DISC : MCIERR_NO_ELEMENT;
        p->dwReturn = m_kind == Kind::CompactDisc ? MCI_MODE_OPEN : MCI_MODE_NOT_READY;
        return 0;
    }
    case MCI_CONFIGURE:
        return MCIERR_UNSUPPORTED_FUNCTION;
    case MCI_PLAY:
    case MCI_SEEK:
    case MCI_STOP:
    case MCI_PAUSE:
    case MCI_RESUME:
    case MCI_SET:
    case MCI_WHERE:
    case MCI_PUT:
    case MCI_WINDOW:
        return m_kind == Kind::CompactDisc ? MCIERR_NO_DISC : MCIERR_NO_ELEMENT;
    default:
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
}
