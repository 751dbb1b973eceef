// The devices that can show video from files: their listing (Update
// Devices), the choice of one, its settings dialog.
#include "playback/player.h"

namespace {
bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

void Player::UpdateDevices()
{
    const TPlayerState before = state_;
    if (before == psPlaying)
        SetPlayerState(psPaused);
    devicesListed_ = true;
    devices_.clear();
    // Only as many as the menu has items: further devices stay unlisted.
    for (const MovieDevice::VideoType& type : MovieDevice::videoTypes(MostListedDevices)) {
        ReportMCIError(type.productError);
        devices_.append({type.name, type.product});
    }

    auto indexOf = [this](const QByteArray& name) -> int {
        for (int i = 0; i < devices_.size(); ++i)
            if (sameName(devices_[i].name, name))
                return i;
        return -1;
    };
    if (const int i = indexOf(deviceName_); i >= 0) {
        checkedDevice_ = i;
    } else if (const int a = indexOf("ActiveMovie"); a >= 0) {
        checkedDevice_ = a;
        deviceName_ = devices_[a].name;
    } else if (const int m = indexOf("MPEGVideo"); m >= 0) {
        checkedDevice_ = m;
        deviceName_ = devices_[m].name;
    } else if (!devices_.isEmpty()) {
        checkedDevice_ = 0;
        deviceName_ = devices_[0].name;
    } else if (checkedDevice_ >= devices_.size()) {
        checkedDevice_ = -1;
    }
    emit DevicesChanged();

    if (before == psPlaying)
        SetPlayerState(psPlaying);
}

void Player::ChooseDevice(int index)
{
    if (index < 0 || index >= devices_.size())
        return;
    checkedDevice_ = index;
    emit DevicesChanged();
    deviceName_ = devices_[index].name;
    // The movie starts again from its selection's start on the new device.
    if (state_ == psPlaying || state_ == psPaused || movie_.opening()) {
        Stop();
        Play();
    }
}

void Player::Configure()
{
    // A second device of the type shows the dialog, apart from the movie's own.
    ReportMCIError(MovieDevice::configure(deviceName_));
    if (state_ == psPlaying) {
        SetPlayerState(psPaused);
        SetPlayerState(psPlaying);
    } else if (state_ == psPaused) {
        SetPlayerState(psPlaying);
        SetPlayerState(psPaused);
    }
    // The dialog shows the player's setting for a disc's menus too.
    ReadFollowDiscMenus();
}
