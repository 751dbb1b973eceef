/*
 * Builds the table that pairs each built-in device type name with a factory; the video types share
 * one class and the audio types another.
 */
#include "playback/mci/audiodevices.h"
#include "playback/mci/mcidevice.h"
#include "playback/mpv/mpvdevice.h"

QList<QPair<QByteArray, MciDeviceFactory>> builtinMciDeviceTypes()
{
    auto movie = [](QByteArray product) {
        // Captured by value, since the factory outlives this call and its parameter.
        return [product](const QByteArray& type) -> std::unique_ptr<MciDevice> {
            return std::make_unique<MpvDevice>(type, product);
        };
    };
    auto audio = [](AudioOnlyDevice::Kind kind, QByteArray product) {
        // The type name is ignored: kind already tells the two audio devices apart.
        return [kind, product](const QByteArray&) -> std::unique_ptr<MciDevice> {
            return std::make_unique<AudioOnlyDevice>(kind, product);
        };
    };
    return {
        {"WaveAudio", audio(AudioOnlyDevice::Kind::WaveFile, "Wave Audio")},
        {"CDAudio", audio(AudioOnlyDevice::Kind::CompactDisc, "CD Audio")},
        {"MPEGVideo", movie("MPEG Video Player (libmpv)")},
        {"ActiveMovie", movie("ActiveMovie Video Player (libmpv)")},
    };
}
