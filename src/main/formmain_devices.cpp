// The devices that can show video from files: their listing (Update
// Devices), the choice of one, its settings dialog, and the stored choice.
#include "main/formmain.h"

#include <QSettings>

#include <QAction>

namespace {
bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

void TFormMain::MenuItemUpdateDeviceClick()
{
    const TPlayerState before = PlayerState;
    if (before == psPlaying)
        SetPlayerState(psPaused);
    DevicesListed = true;
    Devices.clear();
    // Only as many as the menu has items: further devices stay unlisted.
    for (const MovieDevice::VideoType& type : MovieDevice::videoTypes(int(MenuItemDevices.size()))) {
        ReportMCIError(type.productError);
        QAction* item = MenuItemDevices[Devices.size()];
        Devices.append(type.name);
        item->setText(QString::fromLocal8Bit(type.product));
        item->setVisible(true);
    }
    for (qsizetype i = Devices.size(); i < MenuItemDevices.size(); ++i)
        MenuItemDevices[i]->setVisible(false);

    auto indexOf = [this](const QByteArray& name) -> qsizetype {
        for (qsizetype i = 0; i < Devices.size(); ++i)
            if (sameName(Devices[i], name))
                return i;
        return -1;
    };
    if (const qsizetype i = indexOf(DeviceName); i >= 0) {
        MenuItemDevices[i]->setChecked(true);
    } else if (const qsizetype a = indexOf("ActiveMovie"); a >= 0) {
        MenuItemDevices[a]->setChecked(true);
        DeviceName = Devices[a];
    } else if (const qsizetype m = indexOf("MPEGVideo"); m >= 0) {
        MenuItemDevices[m]->setChecked(true);
        DeviceName = Devices[m];
    } else if (!Devices.isEmpty()) {
        MenuItemDevices[0]->setChecked(true);
        DeviceName = Devices[0];
    }

    if (before == psPlaying)
        SetPlayerState(psPlaying);
}

void TFormMain::BindDeviceEvents()
{
    connect(MenuItemUpdateDevice, &QAction::triggered, this, [this] { MenuItemUpdateDeviceClick(); });
    connect(MenuItemConfigure, &QAction::triggered, this, [this] { ConfigureClick(); });
    for (QAction* item : MenuItemDevices)
        connect(item, &QAction::triggered, this, [this, item] { MenuItemDeviceClick(item); });
}

void TFormMain::MenuItemDeviceClick(QAction* item)
{
    const qsizetype index = MenuItemDevices.indexOf(item);
    if (index < 0 || index >= Devices.size())
        return;
    item->setChecked(true);
    DeviceName = Devices[index];
    // The movie starts again from its selection's start on the new device.
    if (PlayerState == psPlaying || PlayerState == psPaused || movie_.opening()) {
        BitBtnStopClick();
        BitBtnPlayClick();
    }
}

void TFormMain::ConfigureClick()
{
    // A second device of the type shows the dialog, apart from the movie's own.
    ReportMCIError(MovieDevice::configure(DeviceName));
    if (PlayerState == psPlaying) {
        SetPlayerState(psPaused);
        SetPlayerState(psPlaying);
    } else if (PlayerState == psPaused) {
        SetPlayerState(psPlaying);
        SetPlayerState(psPaused);
    }
}

void TFormMain::FormStorageRestorePlacement(QSettings& storage)
{
    DeviceName = storage.value(QStringLiteral("CurrentDevice"), QStringLiteral("ActiveMovie")).toString().toLocal8Bit();
}

void TFormMain::FormStorageSavePlacement(QSettings& storage)
{
    storage.setValue(QStringLiteral("CurrentDevice"), QString::fromLocal8Bit(DeviceName));
}
