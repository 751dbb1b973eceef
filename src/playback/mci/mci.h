#pragma once
// The media control interface the player talks to: one entry point taking a
// command, flags and a parameter record, and the error texts. Every command
// returns when it is done, except an MCI_OPEN with MCI_NOTIFY: it returns at
// once with the new device's id, and its completion is posted later to the
// callback (see playback/mci/mcinotify.h).
#include <cstdint>

class VideoSurface;

using MCIERROR = std::uint32_t;
using MCIDEVICEID = std::uint32_t;

// Command messages.
constexpr std::uint32_t MCI_OPEN = 0x0801;
constexpr std::uint32_t MCI_CLOSE = 0x0802;
constexpr std::uint32_t MCI_PLAY = 0x0803;
constexpr std::uint32_t MCI_SEEK = 0x0804;
constexpr std::uint32_t MCI_STOP = 0x0805;
constexpr std::uint32_t MCI_PAUSE = 0x0806;
constexpr std::uint32_t MCI_RESUME = 0x0807;
constexpr std::uint32_t MCI_INFO = 0x0808;
constexpr std::uint32_t MCI_GETDEVCAPS = 0x0809;
constexpr std::uint32_t MCI_SET = 0x080A;
constexpr std::uint32_t MCI_STATUS = 0x080B;
constexpr std::uint32_t MCI_SYSINFO = 0x080C;
constexpr std::uint32_t MCI_WHERE = 0x080D;
constexpr std::uint32_t MCI_PUT = 0x080E;
constexpr std::uint32_t MCI_WINDOW = 0x080F;
constexpr std::uint32_t MCI_CONFIGURE = 0x087A;
// The sound of a movie device: which of its sound streams plays, how its two
// sides reach the speakers, and the type's volume and mute.
constexpr std::uint32_t MCI_SETAUDIO = 0x0873;

// The pseudo device that MCI_SYSINFO addresses.
constexpr MCIDEVICEID MCI_ALL_DEVICE_ID = 0xFFFFFFFFu;

// Flags every command accepts. MCI_NOTIFY only MCI_OPEN takes; the other
// commands refuse it.
constexpr std::uint32_t MCI_NOTIFY = 0x00000001;
constexpr std::uint32_t MCI_WAIT = 0x00000002;
constexpr std::uint32_t MCI_FROM = 0x00000004;
constexpr std::uint32_t MCI_TO = 0x00000008;

// Command-specific flags start at bit 8; each command has its own meaning there.
constexpr std::uint32_t MCI_OPEN_TYPE = 0x00000100;
constexpr std::uint32_t MCI_OPEN_ELEMENT = 0x00000200;

constexpr std::uint32_t MCI_SEEK_TO_START = 0x00000100;
constexpr std::uint32_t MCI_SEEK_TO_END = 0x00000200;

constexpr std::uint32_t MCI_SET_TIME_FORMAT = 0x00000100;

constexpr std::uint32_t MCI_STATUS_ITEM = 0x00000100;

constexpr std::uint32_t MCI_SYSINFO_QUANTITY = 0x00000100;
constexpr std::uint32_t MCI_SYSINFO_NAME = 0x00000200;

constexpr std::uint32_t MCI_GETDEVCAPS_ITEM = 0x00000100;

constexpr std::uint32_t MCI_INFO_PRODUCT = 0x00000100;
constexpr std::uint32_t MCI_INFO_FILE = 0x00000200;
// The description of one sound stream (MCI_DGV_INFO_PARMS, dwNumber from 1):
// its number of channels, then, when the movie names it, a space and its language.
constexpr std::uint32_t MCI_DGV_INFO_AUDIO_STREAM = 0x00000400;

constexpr std::uint32_t MCI_DGV_SETAUDIO_ITEM = 0x00000100;
constexpr std::uint32_t MCI_DGV_SETAUDIO_VALUE = 0x00000200;

constexpr std::uint32_t MCI_DGV_WHERE_SOURCE = 0x00000100;
constexpr std::uint32_t MCI_DGV_WHERE_DESTINATION = 0x00000200;

constexpr std::uint32_t MCI_DGV_WINDOW_HWND = 0x00000100;

constexpr std::uint32_t MCI_DGV_RECT = 0x00000100;
constexpr std::uint32_t MCI_DGV_PUT_SOURCE = 0x00000200;
constexpr std::uint32_t MCI_DGV_PUT_DESTINATION = 0x00000400;

// MCI_STATUS items and answers.
constexpr std::uint32_t MCI_STATUS_LENGTH = 1;
constexpr std::uint32_t MCI_STATUS_POSITION = 2;
constexpr std::uint32_t MCI_STATUS_MODE = 3;
constexpr std::uint32_t MCI_STATUS_TIME_FORMAT = 4;
constexpr std::uint32_t MCI_STATUS_READY = 5;

// Items of a movie's sound, answered as MCI_SETAUDIO sets them.
constexpr std::uint32_t MCI_DGV_STATUS_AUDIO_SOURCE = 0x4001;
constexpr std::uint32_t MCI_DGV_STATUS_AUDIO_STREAM = 0x4002;
constexpr std::uint32_t MCI_DGV_STATUS_AUDIO_STREAMS = 0x4003; // how many the movie has
constexpr std::uint32_t MCI_DGV_STATUS_VOLUME = 0x4004;
constexpr std::uint32_t MCI_DGV_STATUS_MUTE = 0x4005;

constexpr std::uint32_t MCI_MODE_NOT_READY = 1;
constexpr std::uint32_t MCI_MODE_STOP = 2;
constexpr std::uint32_t MCI_MODE_PLAY = 3;
constexpr std::uint32_t MCI_MODE_PAUSE = 4;
constexpr std::uint32_t MCI_MODE_OPEN = 5;

// Time formats for MCI_SET_TIME_FORMAT; only milliseconds is supported.
constexpr std::uint32_t MCI_FORMAT_MILLISECONDS = 1;
constexpr std::uint32_t MCI_FORMAT_FRAMES = 2;

// MCI_SETAUDIO items and their values. The source: both sides as they are,
// one side on both speakers, or the two mixed on both. The stream: its number,
// from 1. The volume: 0 to 100 (per cent). Mute: 1 on, 0 off. Volume and
// mute belong to the device type: every device of it follows, and they are kept.
constexpr std::uint32_t MCI_DGV_SETAUDIO_SOURCE = 1;
constexpr std::uint32_t MCI_DGV_SETAUDIO_STREAM = 2;
constexpr std::uint32_t MCI_DGV_SETAUDIO_VOLUME = 3;
constexpr std::uint32_t MCI_DGV_SETAUDIO_MUTE = 4;
constexpr std::uint32_t MCI_DGV_SETAUDIO_SOURCE_STEREO = 0;
constexpr std::uint32_t MCI_DGV_SETAUDIO_SOURCE_LEFT = 1;
constexpr std::uint32_t MCI_DGV_SETAUDIO_SOURCE_RIGHT = 2;
constexpr std::uint32_t MCI_DGV_SETAUDIO_SOURCE_AVERAGE = 3;

// MCI_GETDEVCAPS items; the answers are 1 (true) or 0 (false).
constexpr std::uint32_t MCI_GETDEVCAPS_CAN_PLAY = 1;
constexpr std::uint32_t MCI_GETDEVCAPS_HAS_AUDIO = 2;
constexpr std::uint32_t MCI_GETDEVCAPS_HAS_VIDEO = 3;
constexpr std::uint32_t MCI_GETDEVCAPS_USES_FILES = 4;

// Error codes (0 is success).
constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 0x101;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 0x102;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = 0x103;
constexpr MCIERROR MCIERR_UNRECOGNIZED_KEYWORD = 0x104;
constexpr MCIERROR MCIERR_MISSING_PARAMETER = 0x105;
constexpr MCIERROR MCIERR_FILE_NOT_FOUND = 0x106;
constexpr MCIERROR MCIERR_INVALID_FILE = 0x107;
constexpr MCIERROR MCIERR_OUTOFRANGE = 0x108;
constexpr MCIERROR MCIERR_BAD_TIME_FORMAT = 0x109;
constexpr MCIERROR MCIERR_NO_ELEMENT = 0x10A;
constexpr MCIERROR MCIERR_PARAM_OVERFLOW = 0x10B;
constexpr MCIERROR MCIERR_DEVICE_TIMEOUT = 0x10C;
constexpr MCIERROR MCIERR_DRIVER_INTERNAL = 0x10D;
constexpr MCIERROR MCIERR_NO_FILES_ALLOWED = 0x10E;
constexpr MCIERROR MCIERR_FILE_READ = 0x10F;
constexpr MCIERROR MCIERR_NOT_A_FILE = 0x110;
constexpr MCIERROR MCIERR_MISSING_DEVICE_NAME = 0x111;
constexpr MCIERROR MCIERR_FLAGS_NOT_COMPATIBLE = 0x112;
constexpr MCIERROR MCIERR_BAD_CONSTANT = 0x113;
constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = 0x114;
constexpr MCIERROR MCIERR_NOTIFY_NOT_SUPPORTED = 0x115;
constexpr MCIERROR MCIERR_NO_DISC = 0x116;
constexpr MCIERROR MCIERR_WAVE_FILE = 0x117;
// Discs read by the player itself.
constexpr MCIERROR MCIERR_DISC_IMAGE = 0x180;
constexpr MCIERROR MCIERR_DISC_DATA_FILE = 0x181;
constexpr MCIERROR MCIERR_NOT_VIDEO_CD = 0x182;

// A rectangle of 32-bit signed members; with a zero origin right and bottom
// are the width and height.
struct MciRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// How a notified command ended.
constexpr std::uint32_t MCI_NOTIFY_SUCCESSFUL = 0x0001;
constexpr std::uint32_t MCI_NOTIFY_FAILURE = 0x0008;

// Parameter records. dwCallback is read only with MCI_NOTIFY: the QObject
// that takes the notification.
struct MCI_GENERIC_PARMS {
    std::uintptr_t dwCallback = 0;
};

struct MCI_OPEN_PARMS {
    std::uintptr_t dwCallback = 0;
    MCIDEVICEID wDeviceID = 0;           // filled in by a successful open
    const char* lpstrDeviceType = nullptr;
    const char* lpstrElementName = nullptr; // the movie file path, as bytes
};

struct MCI_PLAY_PARMS {
    std::uintptr_t dwCallback = 0;
    std::uint32_t dwFrom = 0;
    std::uint32_t dwTo = 0;
};

struct MCI_SEEK_PARMS {
    std::uintptr_t dwCallback = 0;
    std::uint32_t dwTo = 0;
};

struct MCI_SET_PARMS {
    std::uintptr_t dwCallback = 0;
    std::uint32_t dwTimeFormat = 0;
};

struct MCI_STATUS_PARMS {
    std::uintptr_t dwCallback = 0;
    std::uint32_t dwReturn = 0;
    std::uint32_t dwItem = 0;
};

struct MCI_SYSINFO_PARMS {
    std::uintptr_t dwCallback = 0;
    char* lpstrReturn = nullptr;
    std::uint32_t dwRetSize = 0;
    std::uint32_t dwNumber = 0;
    std::uint32_t wDeviceType = 0;
};

struct MCI_GETDEVCAPS_PARMS {
    std::uintptr_t dwCallback = 0;
    std::uint32_t dwReturn = 0;
    std::uint32_t dwItem = 0;
};

struct MCI_INFO_PARMS {
    std::uintptr_t dwCallback = 0;
    char* lpstrReturn = nullptr;
    std::uint32_t dwRetSize = 0;
};

struct MCI_DGV_INFO_PARMS {
    std::uintptr_t dwCallback = 0;
    char* lpstrReturn = nullptr;
    std::uint32_t dwRetSize = 0;
    std::uint32_t dwNumber = 0;       // the stream, for MCI_DGV_INFO_AUDIO_STREAM
};

struct MCI_DGV_SETAUDIO_PARMS {
    std::uintptr_t dwCallback = 0;
    std::uint32_t dwItem = 0;
    std::uint32_t dwValue = 0;
};

struct MCI_DGV_RECT_PARMS {
    std::uintptr_t dwCallback = 0;
    MciRect rc;
};

struct MCI_DGV_PUT_PARMS {
    std::uintptr_t dwCallback = 0;
    MciRect rc;
};

// The window handle is the video surface the device draws into (null: none).
struct MCI_DGV_WINDOW_PARMS {
    std::uintptr_t dwCallback = 0;
    VideoSurface* hWnd = nullptr;
    std::uint32_t nCmdShow = 0;
    const char* lpstrText = nullptr;
};

// Sends one command. deviceId is 0 for MCI_OPEN, MCI_ALL_DEVICE_ID for
// MCI_SYSINFO, otherwise the id an open returned. param points to the record
// of the command (or is null where the command takes none).
MCIERROR mciSendCommandA(MCIDEVICEID deviceId, std::uint32_t message, std::uint32_t flags, void* param);

constexpr int MCI_ERROR_PREFIX_LENGTH = 11;

// Copies the text of an error code, cut to length - 1 bytes and zero-ended.
// False for a code that is not an error of this layer. Every text starts
// with the same prefix ("MCI error: ") of MCI_ERROR_PREFIX_LENGTH characters.
bool mciGetErrorStringA(MCIERROR error, char* buffer, std::uint32_t length);
