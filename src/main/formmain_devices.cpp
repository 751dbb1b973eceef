// The devices that can show video from files: their listing (Update
// Devices), the choice of one, its settings dialog, and the stored choice.
#include "main/formmain.h"

#include <QSettings>

#include <QAction>

#include <algorithm>
#include <iterator>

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

    char buffer[256] = {};
    MCI_SYSINFO_PARMS sysinfo;
    sysinfo.lpstrReturn = buffer;
    sysinfo.dwRetSize = sizeof buffer;
    sysinfo.wDeviceType = MCI_ALL_DEVICE_ID;
    // A failed count lists nothing.
    int count = 0;
    if (mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_SYSINFO, MCI_SYSINFO_QUANTITY, &sysinfo) == 0)
        count = quint8(buffer[0]) | quint8(buffer[1]) << 8;

    for (int number = 1; number <= count; ++number) {
        std::fill(std::begin(buffer), std::end(buffer), '\0');
        sysinfo.dwNumber = std::uint32_t(number);
        if (mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_SYSINFO, MCI_SYSINFO_NAME, &sysinfo) != 0)
            continue;
        const QByteArray name(buffer, qstrnlen(buffer, sizeof buffer));
        MCI_OPEN_PARMS open;
        open.lpstrDeviceType = name.constData();
        if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, &open) != 0)
            continue;
        const MCIDEVICEID id = open.wDeviceID;

        MCI_GETDEVCAPS_PARMS video;
        video.dwItem = MCI_GETDEVCAPS_HAS_VIDEO;
        mciSendCommandA(id, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, &video);
        MCI_GETDEVCAPS_PARMS files;
        files.dwItem = MCI_GETDEVCAPS_USES_FILES;
        mciSendCommandA(id, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, &files);
        // Only ten items: further devices stay unlisted.
        if ((video.dwReturn & files.dwReturn & 0xFF) != 0 && Devices.size() < MenuItemDevices.size()) {
            char product[256] = {};
            MCI_INFO_PARMS info;
            info.lpstrReturn = product;
            info.dwRetSize = sizeof product;
            LastMCIError = mciSendCommandA(id, MCI_INFO, MCI_INFO_PRODUCT, &info);
            ReportMCIError();
            QAction* item = MenuItemDevices[Devices.size()];
            Devices.append(name);
            item->setText(QString::fromLocal8Bit(product, qstrnlen(product, sizeof product)));
            item->setVisible(true);
        }
        mciSendCommandA(id, MCI_CLOSE, 0, nullptr);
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
    if (PlayerState == psPlaying || PlayerState == psPaused) {
        BitBtnStopClick();
        BitBtnPlayClick();
    }
}

void TFormMain::ConfigureClick()
{
    // A second device of the type shows the dialog, apart from the movie's own.
    MCI_OPEN_PARMS open;
    open.lpstrDeviceType = DeviceName.constData();
    LastMCIError = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_WAIT, &open);
    ReportMCIError();
    if (LastMCIError == 0) {
        const MCIDEVICEID id = open.wDeviceID;
        LastMCIError = mciSendCommandA(id, MCI_CONFIGURE, MCI_WAIT, nullptr);
        LastMCIError = mciSendCommandA(id, MCI_CLOSE, 0, nullptr);
        ReportMCIError();
    }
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
