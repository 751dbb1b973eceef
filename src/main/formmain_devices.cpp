// The Device submenu: the devices the player listed, the one it uses, the
// choice of another, its settings dialog, and the stored choice.
#include "main/formmain.h"

#include "playback/player.h"
#include "widgets/usercommand.h"

#include <QAction>
#include <QSettings>

// Connects the Device submenu to the player, which keeps the device list and the choice. Menu
// items and listed devices correspond by position, so an item's index in MenuItemDevices is the
// index given to the player. ShowDevices brings the player's state into the menu, and the storage
// methods carry the device type between the settings and the player.
void TFormMain::BindDeviceEvents()
{
    connect(MenuItemUpdateDevice, &QAction::triggered, this, UserCommand(this, [this] { MenuItemUpdateDeviceClick(); }));
    connect(MenuItemConfigure, &QAction::triggered, this, UserCommand(this, [this] { ConfigureClick(); }));
    for (QAction* item : MenuItemDevices)
        connect(item, &QAction::triggered, this, UserCommand(this, [this, item] { MenuItemDeviceClick(item); }));
}

void TFormMain::ShowDevices()
{
    const QList<ListedDevice>& devices = player_.Devices();
    if (player_.DevicesListed()) {
        // With ten items and three devices, items 0 to 2 show product names and 3 to 9 are hidden;
        // devices beyond the last item are not shown.
        for (qsizetype i = 0; i < MenuItemDevices.size(); ++i) {
            QAction* item = MenuItemDevices[i];
            item->setVisible(i < devices.size());
            if (i < devices.size())
                item->setText(QString::fromLocal8Bit(devices[i].product));
        }
    }
    const int checked = player_.CheckedDevice();
    // An index out of range leaves the present tick alone.
    if (checked >= 0 && checked < MenuItemDevices.size())
        MenuItemDevices[checked]->setChecked(true);
}

void TFormMain::MenuItemUpdateDeviceClick()
{
    player_.UpdateDevices();
}

void TFormMain::MenuItemDeviceClick(QAction* item)
{
    const qsizetype index = MenuItemDevices.indexOf(item);
    // indexOf gives -1 for an unknown item.
    if (index < 0 || index >= player_.Devices().size())
        return;
    player_.ChooseDevice(int(index));
}

void TFormMain::ConfigureClick()
{
    player_.Configure();
}

void TFormMain::FormStorageRestorePlacement(QSettings& storage)
{
    // Read with the same local 8-bit encoding that saving uses, so the name survives the round
    // trip.
    player_.SetDeviceType(
        storage.value(QStringLiteral("CurrentDevice"), QStringLiteral("ActiveMovie")).toString().toLocal8Bit());
}

void TFormMain::FormStorageSavePlacement(QSettings& storage)
{
    storage.setValue(QStringLiteral("CurrentDevice"), QString::fromLocal8Bit(player_.DeviceType()));
}
