// The open movie's sound: which sides reach the speakers, which of its sound
// streams plays; the device type's volume and mute; the keys' jumps.
#include "playback/player.h"

#include <algorithm>

void Player::SetChannels(AudioChannels channels)
{
    if (waitsForOpen([this, channels] { SetChannels(channels); }))
        return;
    if (!movie_.isOpen())
        return;
    // Changed while the movie plays: it goes on, without a gap.
    const MCIERROR error = movie_.setAudioSource(std::uint32_t(channels));
    if (error == 0)
        channels_ = channels;
    ReportMCIError(error);
    Remember(false);
    emit SoundChanged();
    emit ChannelsTold(channels_);
}

void Player::CycleChannels()
{
    if (waitsForOpen([this] { CycleChannels(); }))
        return;
    if (!movie_.isOpen())
        return;
    SetChannels(AudioChannels((int(channels_) + 1) % 4));
}

QList<ListedAudioStream> Player::AudioStreams()
{
    QList<ListedAudioStream> streams;
    if (!movie_.isOpen())
        return streams;
    const MciAnswer<std::uint32_t> count = movie_.audioStreamCount();
    if (count.error != 0)
        return streams;
    for (std::uint32_t n = 1; n <= count.value && n <= 64; ++n) {
        const MciAnswer<MovieDevice::AudioStream> described = movie_.describeAudioStream(n);
        ListedAudioStream stream;
        stream.number = int(n);
        if (described.error == 0) {
            stream.channels = described.value.channels;
            stream.language = described.value.language;
        }
        streams.append(stream);
    }
    return streams;
}

int Player::AudioStream()
{
    if (!movie_.isOpen())
        return 0;
    const MciAnswer<std::uint32_t> stream = movie_.audioStream();
    return stream.error == 0 ? int(stream.value) : 0;
}

void Player::ChooseAudioStream(int number)
{
    if (waitsForOpen([this, number] { ChooseAudioStream(number); }))
        return;
    if (!movie_.isOpen() || number < 1)
        return;
    const MCIERROR error = movie_.setAudioStream(std::uint32_t(number));
    if (error == 0)
        audioStream_ = std::uint32_t(number);
    ReportMCIError(error);
    Remember(false);
    emit SoundChanged();
}

void Player::NextAudioStream()
{
    if (waitsForOpen([this] { NextAudioStream(); }))
        return;
    if (!movie_.isOpen())
        return;
    const MciAnswer<std::uint32_t> count = movie_.audioStreamCount();
    // One stream (or none): there is no other to go to.
    if (count.error != 0 || count.value < 2)
        return;
    const int current = AudioStream();
    ChooseAudioStream(current % int(count.value) + 1);
}

void Player::LoadVolume()
{
    // Asked of a device of the type made for the question, when first
    // wanted by a change and whenever the type changes; a device that opens
    // a movie tells it meanwhile.
    if (volume_ && volumeType_.compare(deviceName_, Qt::CaseInsensitive) == 0)
        return;
    volumeType_ = deviceName_;
    const MciAnswer<std::uint32_t> volume = MovieDevice::typeAudio(deviceName_, MCI_DGV_STATUS_VOLUME);
    const MciAnswer<std::uint32_t> mute = MovieDevice::typeAudio(deviceName_, MCI_DGV_STATUS_MUTE);
    volume_ = volume.error == 0 ? int(std::min<std::uint32_t>(volume.value, 100)) : 100;
    muted_ = mute.error == 0 && mute.value != 0;
}

void Player::RefreshVolume()
{
    volume_.reset();
    LoadVolume();
    emit SoundChanged();
}

void Player::TypeAudioTold(const QByteArray& type, std::uint32_t volume, bool mute)
{
    // Only the type whose volume is shown: the one the player uses.
    if (type.compare(deviceName_, Qt::CaseInsensitive) != 0
        && !(volume_ && type.compare(volumeType_, Qt::CaseInsensitive) == 0))
        return;
    volumeType_ = deviceName_.compare(type, Qt::CaseInsensitive) == 0 ? deviceName_ : type;
    if (volume_ && *volume_ == int(volume) && muted_ == mute)
        return;
    if (*volume_ == int(volume) && muted_ == mute)
        return;
    volume_ = int(std::min<std::uint32_t>(volume, 100));
    muted_ = mute;
    emit SoundChanged();
}

int Player::Volume()
{
    LoadVolume();
    return *volume_;
}

bool Player::Muted()
{
    LoadVolume();
    return muted_;
}

void Player::SetVolume(int percent)
{
    LoadVolume();
    percent = std::clamp(percent, 0, 100);
    if (percent == *volume_)
        return;
    const MCIERROR error = MovieDevice::setTypeAudio(deviceName_, MCI_DGV_SETAUDIO_VOLUME, std::uint32_t(percent));
    if (error == 0)
        volume_ = percent;
    ReportMCIError(error);
    emit SoundChanged();
}

void Player::ChangeVolume(int by)
{
    SetVolume(Volume() + by);
}

void Player::SetMuted(bool on)
{
    LoadVolume();
    if (on == muted_)
        return;
    const MCIERROR error = MovieDevice::setTypeAudio(deviceName_, MCI_DGV_SETAUDIO_MUTE, on ? 1 : 0);
    if (error == 0)
        muted_ = on;
    ReportMCIError(error);
    emit SoundChanged();
}

void Player::SeekBy(int ms)
{
    if (waitsForOpen([this, ms] { SeekBy(ms); }))
        return;
    if (!movie_.isOpen() || state_ == psClosed)
        return;
    // From where the movie is, kept inside its selection.
    const qint64 start = qint64(std::max(selStartSec_, 0)) * 1000;
    const qint64 stop = std::max<qint64>(selStopMs_, start);
    const qint64 place = std::clamp<qint64>(qint64(DevicePlaceMs()) + ms, start, stop);
    SeekTo(std::uint32_t(place));
}

void Player::ApplySound(AudioChannels channels, std::uint32_t stream)
{
    // Only what differs from how a movie opens is sent.
    if (channels != AudioChannels::Stereo) {
        const MCIERROR error = movie_.setAudioSource(std::uint32_t(channels));
        if (error == 0)
            channels_ = channels;
        ReportMCIError(error);
    }
    if (stream > 1 && movie_.isOpen()) {
        const MciAnswer<std::uint32_t> count = movie_.audioStreamCount();
        // A stream the movie no longer has is left to the movie.
        if (count.error == 0 && stream <= count.value && movie_.setAudioStream(stream) == 0)
            audioStream_ = stream;
    }
    emit SoundChanged();
}
