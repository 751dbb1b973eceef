/*
 * Turns an MCI error code into a sentence for the user. A constant table pairs codes with texts,
 * and one lookup copies the match into a buffer the caller owns, cut to fit and ended with a zero
 * byte. Nothing is kept between calls.
 */
#include "playback/mci/mci.h"

#include <algorithm>
#include <cstring>

namespace {
struct ErrorText {
    MCIERROR code;
    const char* text;
};

// Each text begins with the same 11-character prefix, which the player cuts
// off before showing the rest.
constexpr ErrorText errorTexts[] = {
    {MCIERR_INVALID_DEVICE_ID, "MCI error: The device is not open."},
    {MCIERR_UNRECOGNIZED_COMMAND, "MCI error: The device does not know this command."},
    {MCIERR_INVALID_DEVICE_NAME, "MCI error: The specified device type is not known."},
    {MCIERR_UNRECOGNIZED_KEYWORD, "MCI error: The command was given an option that the device does not know."},
    {MCIERR_MISSING_PARAMETER, "MCI error: The command is missing a value it needs."},
    {MCIERR_FILE_NOT_FOUND, "MCI error: The file was not found."},
    {MCIERR_INVALID_FILE, "MCI error: The file is not a movie that this device can play."},
    {MCIERR_OUTOFRANGE, "MCI error: The position lies outside the movie."},
    {MCIERR_BAD_TIME_FORMAT, "MCI error: The device does not support this time format."},
    {MCIERR_NO_ELEMENT, "MCI error: No movie is open on this device."},
    {MCIERR_PARAM_OVERFLOW, "MCI error: The answer does not fit in the space given for it."},
    {MCIERR_DEVICE_TIMEOUT, "MCI error: The device did not answer in time."},
    {MCIERR_DRIVER_INTERNAL, "MCI error: The playback engine failed."},
    {MCIERR_NO_FILES_ALLOWED, "MCI error: This device does not play files."},
    {MCIERR_FILE_READ, "MCI error: The file could not be read."},
    {MCIERR_NOT_A_FILE, "MCI error: The name is a folder or a special file, not a movie file."},
    {MCIERR_MISSING_DEVICE_NAME, "MCI error: No device type was given."},
    {MCIERR_FLAGS_NOT_COMPATIBLE, "MCI error: The command was given options that cannot be used together."},
    {MCIERR_BAD_CONSTANT, "MCI error: The command was given a value that the device does not know."},
    {MCIERR_UNSUPPORTED_FUNCTION, "MCI error: The device cannot do this."},
    {MCIERR_NOTIFY_NOT_SUPPORTED, "MCI error: The device does not send notifications."},
    {MCIERR_NO_DISC, "MCI error: There is no disc in the drive."},
    {MCIERR_WAVE_FILE, "MCI error: The file is not a sound file that this device can play."},
    {MCIERR_DISC_IMAGE, "MCI error: The file is not a disc image that can be read, or it is damaged."},
    {MCIERR_DISC_DATA_FILE, "MCI error: The disc image names a data file that is missing or is not an ordinary file."},
    {MCIERR_NOT_VIDEO_CD, "MCI error: The disc is not a Video CD."},
};
} // namespace

// Returns whether the code is known, not whether its text fitted: a cut text, or a null buffer,
// still gives true.
bool mciGetErrorStringA(MCIERROR error, char* buffer, std::uint32_t length)
{
    const char* text = nullptr;
    // The search runs through the whole table, so of two entries with the same code the later one
    // would win.
    for (const ErrorText& e : errorTexts)
        if (e.code == error)
            text = e.text;
    if (buffer && length > 0) {
        // One byte is kept for the ending zero: with length 20, the first 19 characters are copied
        // and buffer[19] ends them. The test for length > 0 above keeps length - 1 from wrapping
        // round to a huge number.
        const std::size_t n = text ? std::min<std::size_t>(std::strlen(text), length - 1) : 0;
        // An unknown code leaves text null and n at 0, and memcpy must not be given a null source
        // even for no bytes.
        if (n)
            std::memcpy(buffer, text, n);
        // Written for an unknown code too, so the caller then reads an empty string and not what
        // the buffer held before.
        buffer[n] = '\0';
    }
    return text != nullptr;
}
