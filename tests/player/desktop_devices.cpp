// The choice of device as a user makes it, under a real X server: the
// program's own windows, mouse and keys sent through the X server (xdotool),
// the real movie devices. Run by check_device_menu.sh in two processes: the
// first chooses a device and changes its volume, the second is the restart.
#include "platform/application.h"
#include "app/appforms.h"
#include "app/programbody.h"
#include "main/formmain.h"
#include "playback/player.h"
#include "playback/mpv/mpvconfigdialog.h"
#include "playback/mpv/mpvsettings.h"
#include "playback/video/videosurface.h"
#include "widgets/messagebox.h"
#include "desktopplayer.h"
#include "playerwindow.h"
#include "testsupport.h"
#include "xinput.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStyleHints>
#include <QSpinBox>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {
const QString mpegProduct = QStringLiteral("MPEG Video Player (libmpv)");
const QString activeProduct = QStringLiteral("ActiveMovie Video Player (libmpv)");

// Whether the screen shows something drawn inside a rectangle (text on
// its background, whichever colours the item has): the menu item was
// painted, not only laid out.
bool showsText(QRect global)
{
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, global.x(), global.y(), global.width(), global.height()).toImage();
    int darkest = 255;
    int lightest = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            darkest = std::min(darkest, qGray(shot.pixel(x, y)));
            lightest = std::max(lightest, qGray(shot.pixel(x, y)));
        }
    return lightest - darkest > 100;
}

void keepShot(const QString& name)
{
    const QString folder = qEnvironmentVariable("MERLO_SHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(300); // the last paint reaches the screen
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

std::uint32_t mciStatus(MCIDEVICEID id, std::uint32_t item)
{
    MCI_STATUS_PARMS status;
    status.dwItem = item;
    return mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM, &status) == 0 ? std::uint32_t(status.dwReturn) : ~0u;
}

QString product(MCIDEVICEID id)
{
    char text[256] = {};
    MCI_INFO_PARMS info;
    info.lpstrReturn = text;
    info.dwRetSize = sizeof text;
    mciSendCommandA(id, MCI_INFO, MCI_INFO_PRODUCT, &info);
    return QString::fromLatin1(text);
}
} // namespace

class DesktopDevices : public QObject {
    Q_OBJECT
    DesktopPlayer desktop;
    Player* player = nullptr;
    TFormMain* form = nullptr;
    int framesShown = 0;

    QWidget* moviePage() const { return partOf<QWidget>(form, "TabSheetMovie"); }
    QMenu* deviceMenu() const { return partOf<QMenu>(form, "MenuItemDevice"); }
    // The Device submenu's items, MenuItemDevice0 and on, by their designed names.
    QAction* deviceItem(int index) const
    {
        return partOf<QAction>(form, qPrintable(QStringLiteral("MenuItemDevice%1").arg(index)));
    }
    QList<QAction*> deviceItems() const
    {
        QList<QAction*> items;
        for (int i = 0; i < Player::MostListedDevices; ++i)
            items << deviceItem(i);
        return items;
    }

    // Right-click the middle of the movie's page: the pop-up menu opens.
    bool openPopupMenu()
    {
        if (!clickOn(moviePage(), 3))
            return false;
        return shownOnScreen(form->PictureMenu());
    }

    // A menu takes keys once the X server shows it.
    static bool shownOnScreen(QWidget* menu)
    {
        return QTest::qWaitFor([menu] { return menu->isVisible() && menu->windowHandle() && menu->windowHandle()->isExposed(); },
                               10000);
    }

    QStringList listedDevices() const
    {
        QStringList texts;
        for (QAction* a : deviceMenu()->actions())
            if (a->isVisible())
                texts << a->text();
        return texts;
    }

    // Opens the settings dialog from the pop-up menu; while it is open, `user`
    // acts on it (the dialog runs its own event loop until it is closed).
    void configure(const std::function<void(MpvConfigDialog&)>& user, bool* seen)
    {
        *seen = false;
        QTimer watch;
        watch.setInterval(50);
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<MpvConfigDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
                return;
            watch.stop();
            *seen = true;
            user(*dialog);
        });
        watch.start();
        QVERIFY(openPopupMenu());
        QVERIFY(key(QStringLiteral("c")));
        QTRY_VERIFY_WITH_TIMEOUT(*seen, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 10000);
    }

private slots:
    void initTestCase()
    {
        desktop.start();
        if (QTest::currentTestFailed())
            return;
        player = desktop.player;
        form = desktop.form;
        connect(partOf<VideoSurface>(form, "MovieSurface"), &VideoSurface::frameShown, this, [this] { ++framesShown; });
        QTRY_VERIFY_WITH_TIMEOUT(framesShown > 5, 20000);
    }

    void cleanup()
    {
        // A failed step leaves no menu open for the next.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    void cleanupTestCase()
    {
        desktop.finish();
    }

    // Run in a process of its own: the Device submenu opened while it is
    // still empty opens again, with the devices, once Update Devices has
    // filled it.
    void emptyDeviceMenuOpensOnceFilled()
    {
        QVERIFY(listedDevices().isEmpty());
        QVERIFY(openPopupMenu());
        QVERIFY(key(QStringLiteral("d")));
        // Opened empty, it shows as a small empty box.
        QVERIFY(shownOnScreen(deviceMenu()));
        QVERIFY(deviceMenu()->width() > 0 && deviceMenu()->height() > 0);
        QVERIFY(key(QStringLiteral("Escape")) && key(QStringLiteral("Escape")));
        QTRY_VERIFY(!form->PictureMenu()->isVisible());

        // Filled, then filled anew.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(openPopupMenu());
            QVERIFY(key(QStringLiteral("u")));
            QTRY_VERIFY(!form->PictureMenu()->isVisible());
            QCOMPARE(listedDevices(), QStringList({mpegProduct, activeProduct}));
            QVERIFY(openPopupMenu());
            QVERIFY(key(QStringLiteral("d")));
            QVERIFY2(shownOnScreen(deviceMenu()), "the filled submenu does not open");
            const QRect menu = deviceMenu()->geometry();
            for (QAction* a : deviceItems()) {
                if (!a->isVisible())
                    continue;
                const QRect item = deviceMenu()->actionGeometry(a).translated(menu.topLeft());
                QVERIFY(menu.contains(item));
                QTRY_VERIFY2(showsText(item), qPrintable(a->text()));
            }
            keepShot(QStringLiteral("device-menu-after-empty-%1").arg(round));
            QVERIFY(key(QStringLiteral("Escape")) && key(QStringLiteral("Escape")));
            QTRY_VERIFY(!form->PictureMenu()->isVisible());
        }
    }

    void updateDevicesListsTheTwoMovieDevices()
    {
        QVERIFY(listedDevices().isEmpty());
        QVERIFY(openPopupMenu());
        QVERIFY(key(QStringLiteral("u")));
        QTRY_VERIFY(!form->PictureMenu()->isVisible());
        QVERIFY(player->DevicesListed());
        QCOMPARE(player->State(), psPlaying);

        QVERIFY(openPopupMenu());
        QVERIFY(key(QStringLiteral("d")));
        QVERIFY(shownOnScreen(deviceMenu()));
        QCOMPARE(listedDevices(), QStringList({mpegProduct, activeProduct}));
        // Each item is on the screen, inside the submenu, with its text drawn.
        const QRect menu = deviceMenu()->geometry();
        for (QAction* a : deviceMenu()->actions()) {
            if (!a->isVisible())
                continue;
            const QRect item = deviceMenu()->actionGeometry(a);
            QVERIFY(!item.isEmpty());
            QVERIFY(menu.contains(item.translated(menu.topLeft())));
            QTRY_VERIFY2(showsText(item.translated(menu.topLeft())), qPrintable(a->text()));
        }
        // The stored device, or else ActiveMovie, is marked.
        int marked = -1;
        for (int i = 0; i < player->Devices().size(); ++i)
            if (player->Devices()[i].name == player->DeviceType())
                marked = i;
        QVERIFY(marked >= 0);
        QVERIFY(deviceItem(marked)->isChecked());
        keepShot(QStringLiteral("device-menu"));
        QVERIFY(key(QStringLiteral("Escape")) && key(QStringLiteral("Escape")));
        QTRY_VERIFY(!form->PictureMenu()->isVisible());
    }

    void choosingTheOtherDeviceRestartsThePausedMovie()
    {
        QCOMPARE(player->DeviceType(), QByteArray("ActiveMovie"));
        const MCIDEVICEID before = player->PlayingDevice();
        QCOMPARE(product(before), activeProduct);
        // Well into the movie, so that a start from the beginning shows.
        QTRY_VERIFY_WITH_TIMEOUT(mciStatus(before, MCI_STATUS_POSITION) > 3000, 20000);
        QVERIFY(clickOn(partOf<QPushButton>(form, "BitBtnPause")));
        QTRY_COMPARE(player->State(), psPaused);
        QTRY_COMPARE(mciStatus(before, MCI_STATUS_MODE), MCI_MODE_PAUSE);
        const std::uint32_t pausedAt = mciStatus(before, MCI_STATUS_POSITION);

        QVERIFY(openPopupMenu());
        QVERIFY(key(QStringLiteral("d")));
        QVERIFY(shownOnScreen(deviceMenu()));
        QAction* other = deviceItem(0);
        QCOMPARE(other->text(), mpegProduct);
        const QRect item = deviceMenu()->actionGeometry(other);
        QVERIFY(clickAt(deviceMenu()->mapToGlobal(item.center())));
        QTRY_VERIFY(!form->PictureMenu()->isVisible());

        QCOMPARE(player->DeviceType(), QByteArray("MPEGVideo"));
        QVERIFY(other->isChecked());
        QVERIFY(!deviceItem(1)->isChecked());
        QTRY_COMPARE(player->State(), psPlaying);
        const MCIDEVICEID after = player->PlayingDevice();
        QCOMPARE(product(after), mpegProduct);
        const std::uint32_t position = mciStatus(after, MCI_STATUS_POSITION);
        QVERIFY2(position < pausedAt, qPrintable(QStringLiteral("%1 after %2").arg(position).arg(pausedAt)));
        QCOMPARE(mciStatus(after, MCI_STATUS_MODE), MCI_MODE_PLAY);
        // The picture moves again.
        const int frames = framesShown;
        QTRY_VERIFY_WITH_TIMEOUT(framesShown > frames + 5, 10000);
    }

    void configureChangesTheVolume()
    {
        QCOMPARE(MpvSettings::load(player->DeviceType()).volume, 100);
        const TPlayerState state = player->State();
        int shownVolume = -1;
        bool seen = false;
        configure([&](MpvConfigDialog& dialog) {
            shownVolume = dialog.volume()->value();
            QVERIFY(clickOn(dialog.volume()));
            QVERIFY(key(QStringLiteral("ctrl+a")));
            QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("37")}));
            QTRY_COMPARE(dialog.volume()->cleanText(), QStringLiteral("37"));
            keepShot(QStringLiteral("device-settings"));
            QVERIFY(key(QStringLiteral("Return")));
        }, &seen);
        QCOMPARE(shownVolume, 100);
        QCOMPARE(player->State(), state);
        QCOMPARE(MpvSettings::load(player->DeviceType()).volume, 37);
        // Kept per device type.
        const QByteArray other = player->DeviceType() == "MPEGVideo" ? "ActiveMovie" : "MPEGVideo";
        QCOMPARE(MpvSettings::load(other).volume, 100);
    }

    // The second process: the stored choice and the changed volume are back.
    void volumeKeptAfterRestart()
    {
        QCOMPARE(player->DeviceType(), QByteArray("MPEGVideo"));
        QCOMPARE(product(player->PlayingDevice()), mpegProduct);
        int shownVolume = -1;
        bool seen = false;
        configure([&](MpvConfigDialog& dialog) {
            shownVolume = dialog.volume()->value();
            QVERIFY(key(QStringLiteral("Escape")));
        }, &seen);
        QCOMPARE(shownVolume, 37);
        QCOMPARE(player->State(), psPlaying);
    }
};

int main(int argc, char** argv)
{
    // The program as its own binary starts, with a movie on the command line.
    return runDesktopTest<DesktopDevices>(mediaPath("long.mpg"), argc, argv);
}

#include "desktop_devices.moc"
