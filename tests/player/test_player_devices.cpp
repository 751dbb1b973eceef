// The choice of playback device: listing, marking, choosing, configuring,
// and the stored choice.
#include "playerfixture.h"
#include "widgets/formstorage.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QtTest>

// Drives the player form through its device menu and configure commands, then checks the player's
// state, the device name it holds and the MCI commands that the scripted devices recorded. A
// typical test brings the movie to a state with playing(), calls clearAll(), triggers one menu
// item and compares what was recorded after that. Qt Test runs init() and cleanup() around each
// data row, so a row starts with new MPEGVideo and ActiveMovie types. Where a second device is
// opened beside the movie, the device id in the records tells the two apart.
class TestPlayerDevices : public QObject {
    Q_OBJECT
    PlayerFixture f;

    // Stand-ins for both built-in movie types, so that the chosen one shows
    // in the commands it receives.
    std::unique_ptr<ScriptedMci> mpeg;
    std::unique_ptr<ScriptedMci> active;

    // Reaches the state by the same steps a user takes: load, play, pause. For psClosed the file
    // is loaded but not played, and the function returns before the state check. A failed QCOMPARE
    // records the failure and leaves this helper, not the test that called it.
    void playing(TPlayerState state)
    {
        const QByteArray a = f.file("a.mpg");
        f.load({a});
        if (state == psClosed)
            return;
        f.play();
        if (state == psPaused)
            f.form->BitBtnPauseClick();
        QCOMPARE(f.player->State(), state);
    }

    // Names the recorded commands in the order they came. MCI_WINDOW and MCI_PUT are left out
    // because they place the picture and say nothing about opening or playing.
    QStringList sentTo(ScriptedMci& mci) const
    {
        QStringList names;
        for (const MciCommandRecord& r : mci.commands())
            if (r.message != MCI_WINDOW && r.message != MCI_PUT)
                names << mciName(r.message);
        return names;
    }

    // Call this after the setup and before the action under test; otherwise the OPEN and PLAY of
    // the setup would appear in the compared lists.
    void clearAll()
    {
        f.mci->clearCommands();
        mpeg->clearCommands();
        active->clearCommands();
    }

private slots:
    void initTestCase() { PlayerFixture::initTestCase(); }
    void init()
    {
        f.init();
        mpeg = std::make_unique<ScriptedMci>("MPEGVideo");
        active = std::make_unique<ScriptedMci>("ActiveMovie");
        // The product texts differ from the type names on purpose: the menu shows the product,
        // while DeviceType() holds the type name.
        mpeg->setProduct("MPEG Video Player");
        active->setProduct("ActiveMovie Video Player");
    }
    void cleanup()
    {
        // Undoes init() from the other end: the two extra types go first, the fixture last.
        mpeg.reset();
        active.reset();
        f.cleanup();
    }

    void updateDevicesKeepsThePlayerState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("around");
        // A playing movie is paused while the devices are listed and then resumed; a paused or
        // closed one receives nothing.
        QTest::newRow("playing") << int(psPlaying) << QStringList({"PAUSE", "RESUME"});
        QTest::newRow("paused") << int(psPaused) << QStringList();
        QTest::newRow("closed") << int(psClosed) << QStringList();
    }
    // Checks that listing the devices leaves the movie in its state, and what the menu shows
    // afterwards. The final count of open devices takes in just mpeg and active, because in the
    // playing and paused rows the movie itself holds a device of f.mci.
    void updateDevicesKeepsThePlayerState()
    {
        QFETCH(int, state);
        QFETCH(QStringList, around);
        playing(TPlayerState(state));
        clearAll();
        partOf<QAction>(f.form, "MenuItemUpdateDevice")->trigger();
        QCOMPARE(f.player->State(), TPlayerState(state));
        QStringList toMovie;
        // The id is read after the update, so the expected PAUSE and RESUME must have gone to the
        // device that is still the player's. Id 0 stands for no movie: without that test, records
        // carrying 0 could match a closed player and fill a list that must be empty.
        for (const MciCommandRecord& r : f.mci->commands())
            if (r.deviceId == f.player->PlayingDevice() && r.deviceId != 0)
                toMovie << mciName(r.message);
        QCOMPARE(toMovie, around);
        // Listed by product text, in the order of the types; no sound-only types.
        QCOMPARE(f.deviceNames(), QList<QByteArray>({"MPEGVideo", "ActiveMovie", "Scripted"}));
        QCOMPARE(partOf<QAction>(f.form, qPrintable(QStringLiteral("MenuItemDevice%1").arg(0)))->text(), QStringLiteral("MPEG Video Player"));
        QCOMPARE(partOf<QAction>(f.form, qPrintable(QStringLiteral("MenuItemDevice%1").arg(1)))->text(), QStringLiteral("ActiveMovie Video Player"));
        QVERIFY(partOf<QAction>(f.form, qPrintable(QStringLiteral("MenuItemDevice%1").arg(2)))->isVisible());
        // Three types are listed, so items 0 to 2 are in use; the item at index 3 exists but must
        // stay hidden.
        QVERIFY(!partOf<QAction>(f.form, qPrintable(QStringLiteral("MenuItemDevice%1").arg(3)))->isVisible());
        // Every device opened for the listing was closed again.
        QCOMPARE(mpeg->openDevices() + active->openDevices(), 0);
    }

    // The rows go down the order of choice: the stored name, then ActiveMovie, then MPEGVideo,
    // then the first in the list. A fallback also replaces the player's device name. With nothing
    // listed the name "Gone" is kept and no item is marked.
    void markedDeviceFollowsTheStoredName_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QList<QByteArray>>("listed"); // types that show video
        QTest::addColumn<QByteArray>("deviceName");
        QTest::addColumn<int>("marked");
        const QList<QByteArray> all{"MPEGVideo", "ActiveMovie", "Scripted"};
        // The match ignores case, yet the name keeps its stored spelling: "mpegvideo" marks item
        // 0, MPEGVideo, and is not rewritten.
        QTest::newRow("stored in other case") << QByteArray("mpegvideo") << all << QByteArray("mpegvideo") << 0;
        QTest::newRow("unlisted: ActiveMovie") << QByteArray("Gone") << all << QByteArray("ActiveMovie") << 1;
        QTest::newRow("unlisted, no ActiveMovie: MPEGVideo")
            << QByteArray("Gone") << QList<QByteArray>{"MPEGVideo", "Scripted"} << QByteArray("MPEGVideo") << 0;
        QTest::newRow("neither: the first") << QByteArray("Gone") << QList<QByteArray>{"Scripted"} << QByteArray("Scripted") << 0;
        QTest::newRow("nothing listed") << QByteArray("Gone") << QList<QByteArray>{} << QByteArray("Gone") << -1;
    }
    void markedDeviceFollowsTheStoredName()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QList<QByteArray>, listed);
        // The row's list serves twice: it decides which types claim to show video, and it is the
        // exact list expected afterwards, order included.
        for (auto* mci : {mpeg.get(), active.get(), f.mci.get()})
            mci->setCapabilities(listed.contains(mci->typeName()), true);
        f.player->SetDeviceType(stored);
        f.form->MenuItemUpdateDeviceClick();
        QCOMPARE(f.deviceNames(), listed);
        QTEST(f.player->DeviceType(), "deviceName");
        QFETCH(int, marked);
        // Goes over all the menu's device items, so a second mark would be found too. A marked
        // value of -1 equals no index and thus requires every item to be unchecked.
        for (int i = 0; i < Player::MostListedDevices; ++i)
            QCOMPARE(partOf<QAction>(f.form, qPrintable(QStringLiteral("MenuItemDevice%1").arg(i)))->isChecked(), i == marked);
    }

    void choosingADevice_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("reopened");
        QTest::newRow("playing: starts again") << int(psPlaying) << int(psPlaying) << true;
        QTest::newRow("paused: starts again, playing") << int(psPaused) << int(psPlaying) << true;
        QTest::newRow("closed: only the name") << int(psClosed) << int(psClosed) << false;
    }
    void choosingADevice()
    {
        QFETCH(int, state);
        // Starting from Scripted makes the later choice of ActiveMovie a real change. The update
        // has to come before the trigger, since it fills the menu in which index 1 is ActiveMovie.
        f.player->SetDeviceType("Scripted");
        f.form->MenuItemUpdateDeviceClick();
        playing(TPlayerState(state));
        clearAll();
        partOf<QAction>(f.form, qPrintable(QStringLiteral("MenuItemDevice%1").arg(1)))->trigger(); // ActiveMovie
        f.settle();
        QCOMPARE(f.player->DeviceType(), QByteArray("ActiveMovie"));
        QVERIFY(partOf<QAction>(f.form, qPrintable(QStringLiteral("MenuItemDevice%1").arg(1)))->isChecked());
        QVERIFY(!partOf<QAction>(f.form, qPrintable(QStringLiteral("MenuItemDevice%1").arg(2)))->isChecked());
        QTEST(int(f.player->State()), "after");
        QFETCH(bool, reopened);
        // A change of device during play shows on both sides: the old type receives CLOSE and the
        // new one OPEN. For a closed player neither may appear.
        QCOMPARE(f.sent().contains("CLOSE"), reopened);
        QCOMPARE(sentTo(*active).contains("OPEN"), reopened);
        // The new device starts the movie from the beginning, also when the old one was paused.
        if (reopened)
            QCOMPARE(active->commands(MCI_PLAY).value(0).from, 0u);
    }

    void configure_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("toMovie");
        QTest::newRow("playing stays playing") << int(psPlaying) << QStringList({"PAUSE", "RESUME"});
        // The two rows mirror each other: the last command puts the movie back into the state it
        // had before.
        QTest::newRow("paused stays paused") << int(psPaused) << QStringList({"RESUME", "PAUSE"});
        QTest::newRow("closed") << int(psClosed) << QStringList();
    }
    void configure()
    {
        QFETCH(int, state);
        QFETCH(QStringList, toMovie);
        playing(TPlayerState(state));
        clearAll();
        // Taken before the trigger, because configuring opens a second device of the same type and
        // the records of both land in f.mci.
        const MCIDEVICEID movie = f.player->PlayingDevice();
        partOf<QAction>(f.form, "MenuItemConfigure")->trigger();
        QCOMPARE(f.mci->configureCount(), 1);
        QCOMPARE(f.player->State(), TPlayerState(state));
        QStringList sentToMovie;
        QStringList sentToOther;
        for (const MciCommandRecord& r : f.mci->commands())
            (r.deviceId == movie && movie != 0 ? sentToMovie : sentToOther) << mciName(r.message);
        QCOMPARE(sentToMovie, toMovie);
        // The configuration runs on a device of its own, opened and closed around it, so the
        // movie's device sees none of these commands.
        QCOMPARE(sentToOther, QStringList({"OPEN", "87a", "CLOSE"}));
        // Opened by type alone, without MCI_OPEN_ELEMENT, so no file is involved; MCI_WAIT makes
        // the open finish before the call returns.
        QCOMPARE(f.mci->commands(MCI_OPEN).value(0).flags, MCI_OPEN_TYPE | MCI_WAIT);
        QCOMPARE(f.mci->openDevices(), state == psClosed ? 0 : 1);
        QVERIFY(PlayerFixture::boxes().isEmpty());
    }

    // Two failures in turn: an open that fails gives one message box and no configuration, while a
    // device that opens but refuses MCI_CONFIGURE gives no box.
    void configureReportsAFailedOpenOnly()
    {
        f.mci->setTypeOpenResult(MCIERR_DEVICE_TIMEOUT);
        f.form->ConfigureClick();
        QCOMPARE(f.mci->configureCount(), 0);
        QCOMPARE(PlayerFixture::boxes().size(), 1);
        f.mci->setTypeOpenResult(0);
        f.mci->failAlways(MCI_CONFIGURE, MCIERR_UNSUPPORTED_FUNCTION);
        // Drops the box of the failed open, which would otherwise make the last check fail.
        PlayerFixture::boxes().clear();
        f.form->ConfigureClick();
        QVERIFY(PlayerFixture::boxes().isEmpty());
    }

    void anOpenMenuTakesTheLettersOfItsItems()
    {
        // C and X are also the keys of Prior and Stop; with the menu open
        // they belong to its items.
        f.form->show();
        f.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.form));
        f.player->SetDeviceType("Scripted"); // showing restored the stored one
        playing(psPlaying);
        clearAll();
        f.form->PictureMenu()->popup(f.form->mapToGlobal(QPoint(10, 10)));
        // popup() returns without waiting for the menu, unlike exec(), so its visibility is polled
        // before the key is sent.
        QTRY_VERIFY(f.form->PictureMenu()->isVisible());
        QTest::keyClick(f.form->PictureMenu(), Qt::Key_C);
        QCOMPARE(f.mci->configureCount(), 1);
        QTRY_VERIFY(!f.form->PictureMenu()->isVisible());
        QCOMPARE(f.player->State(), psPlaying);
        // The whole list is compared, so a command caused by the key of Prior would show up as an
        // extra entry.
        QCOMPARE(f.sent(), QStringList({"OPEN", "87a", "CLOSE", "PAUSE", "RESUME"}));
    }

    void storedDeviceComesBackAsStored()
    {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("x"));
        f.player->SetDeviceType("mpegVIDEO");
        f.form->FormStorageSavePlacement(settings);
        // A different name in between proves that the restore, not the earlier call, brings the
        // value back, with its mixed case intact.
        f.player->SetDeviceType("other");
        f.form->FormStorageRestorePlacement(settings);
        QCOMPARE(f.player->DeviceType(), QByteArray("mpegVIDEO"));
        // With the stored value gone, restoring falls back to ActiveMovie and does not keep the
        // current name.
        settings.clear();
        f.form->FormStorageRestorePlacement(settings);
        QCOMPARE(f.player->DeviceType(), QByteArray("ActiveMovie"));
    }
};

// The widgets need the application object that QTEST_MAIN creates. The .moc include after it is
// required because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPlayerDevices)
#include "test_player_devices.moc"
