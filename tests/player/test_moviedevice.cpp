// The owner of the playing movie's device, without a window: which device
// type takes a movie, that the end of an open is told once and only from the
// event loop, that an open given up says nothing, and that the owner leaves
// no device open behind it.
#include "playback/moviedevice.h"
#include "scripteddevice.h"

#include <QSignalSpy>
#include <QtTest>

// Each test drives a MovieDevice over a scripted MCI back end that is registered as the type
// "Scripted" and made anew for that test. An open gives its result through the signals opened and
// openFailed, so the tests spy on both and run the event loop before they look. The commands sent
// and the devices still open are then read from the back end, not from the MovieDevice, so the two
// views check each other. The MovieDevice is a local of the test and is gone before cleanup counts
// the open devices.
class TestMovieDevice : public QObject {
    Q_OBJECT
    std::unique_ptr<ScriptedMci> mci;
    // Quotes and a lone 0xE9 byte, which is not valid UTF-8, show whether the name reaches the
    // device byte for byte. A trip through QString or a quoted command string could change it.
    const QByteArray movie = "/films/a \"first\" movie\xe9.mpg";

private slots:
    void init() { mci = std::make_unique<ScriptedMci>("Scripted"); }
    void cleanup()
    {
        // Runs after the test's locals are destroyed, so a count above 0 means that a MovieDevice
        // went away without closing its device.
        QCOMPARE(mci->openDevices(), 0);
        mci.reset();
    }

    void theFirstTypeThatTakesTheMovie_data()
    {
        QTest::addColumn<QList<QByteArray>>("types");
        QTest::addColumn<QList<QByteArray>>("more");
        QTest::addColumn<MCIERROR>("fileResult");
        QTest::addColumn<QByteArray>("typeAfter");
        QTest::addColumn<MCIERROR>("error");   // 0: opened
        QTest::addColumn<int>("moreAsked");
        using L = QList<QByteArray>;
        QTest::newRow("the first") << L{"Scripted", "NoSuchType"} << L{"Other"} << MCIERROR(0) << QByteArray("Scripted")
                                   << MCIERROR(0) << 0;
        QTest::newRow("after an unknown one") << L{"NoSuchType", "Scripted"} << L{} << MCIERROR(0)
                                              << QByteArray("Scripted") << MCIERROR(0) << 0;
        // The second list is asked for once the first is used up, and a type in it is tried in the
        // same way.
        QTest::newRow("a listed one, the list asked once") << L{"NoSuchType"} << L{"AlsoMissing", "Scripted"}
                                                            << MCIERROR(0) << QByteArray("Scripted") << MCIERROR(0) << 1;
        QTest::newRow("none: the last refusal") << L{"NoSuchType"} << L{"AlsoMissing"} << MCIERROR(0)
                                                << QByteArray("AlsoMissing") << MCIERR_INVALID_DEVICE_NAME << 1;
        // An empty second list leaves the error and the type of the last attempt standing.
        QTest::newRow("the file refused by each") << L{"Scripted"} << L{} << MCIERR_INVALID_FILE << QByteArray("Scripted")
                                                  << MCIERR_INVALID_FILE << 1;
    }
    void theFirstTypeThatTakesTheMovie()
    {
        QFETCH(QList<QByteArray>, types);
        QFETCH(QList<QByteArray>, more);
        QFETCH(MCIERROR, fileResult);
        mci->setDefaultOpenResult(fileResult);
        MovieDevice device;
        QSignalSpy opened(&device, &MovieDevice::opened);
        QSignalSpy failed(&device, &MovieDevice::openFailed);
        int moreAsked = 0;
        device.open(movie, types, [&] {
            ++moreAsked;
            return more;
        });
        // Told from the event loop only, whatever the device answered at once.
        QVERIFY(device.opening());
        QVERIFY(opened.isEmpty() && failed.isEmpty());
        QTRY_VERIFY(!device.opening());
        // One more round of the event loop, so that a second signal still waiting in the queue
        // would spoil the counts below.
        QCoreApplication::processEvents();

        QTEST(device.typeName(), "typeAfter");
        QTEST(moreAsked, "moreAsked");
        QFETCH(MCIERROR, error);
        QCOMPARE(opened.size(), error ? 0 : 1);
        QCOMPARE(failed.size(), error ? 1 : 0);
        if (error) {
            QCOMPARE(failed[0][0].value<MCIERROR>(), error);
            QVERIFY(!device.isOpen());
            QCOMPARE(mci->openDevices(), 0);
        } else {
            QVERIFY(device.isOpen());
            QCOMPARE(mci->openElements(), QList<QByteArray>{movie});
            QCOMPARE(device.length().error, 0u);
        }
    }

    void anOpenGivenUpSaysNothing_data()
    {
        QTest::addColumn<bool>("closed");   // else replaced by another open
        QTest::newRow("closed") << true;
        QTest::newRow("another movie") << false;
    }
    void anOpenGivenUpSaysNothing()
    {
        QFETCH(bool, closed);
        bool release = false;
        // The device's answer is held back until release turns true, which keeps the first open
        // under way while it is given up.
        mci->setOpenHold([&] { return release; });
        const QByteArray other = "/films/b.mpg";
        {
            MovieDevice device;
            QSignalSpy opened(&device, &MovieDevice::opened);
            QSignalSpy failed(&device, &MovieDevice::openFailed);
            device.open(movie, {"Scripted"}, nullptr);
            if (closed)
                QCOMPARE(device.close(), 0u);
            else
                device.open(other, {"Scripted"}, nullptr);
            // Counted while the answer is still held: the device of the first open is already
            // closed, and the replacement counts as 1 before it has answered.
            QCOMPARE(mci->openDevices(), closed ? 0 : 1);
            release = true;
            // Silence has no condition to wait for, so the event loop runs for a fixed time in
            // which a late answer to the first open could arrive.
            QTest::qWait(100);
            QCOMPARE(failed.size(), 0);
            QCOMPARE(opened.size(), closed ? 0 : 1);
            QCOMPARE(device.isOpen(), !closed);
            QCOMPARE(mci->openElements(), closed ? QList<QByteArray>{} : QList<QByteArray>{other});
        }
        // The owner closes what it holds.
        QCOMPARE(mci->openDevices(), 0);
    }

    void commandsGoToTheOpenDevice()
    {
        MovieDevice device;
        // No device: every command says so.
        QCOMPARE(device.play(0, std::nullopt), MCIERR_INVALID_DEVICE_ID);
        QCOMPARE(device.position().error, MCIERR_INVALID_DEVICE_ID);
        mci->setMovie(movie, 90500, QSize(352, 288));
        device.open(movie, {"Scripted"}, nullptr);
        QTRY_VERIFY(device.isOpen());
        QCOMPARE(device.sourceSize().value, QSize(352, 288));
        QCOMPARE(device.useMilliseconds(), 0u);
        QCOMPARE(device.length().value, 90500u);
        QCOMPARE(device.play(1000, 5000u), 0u);
        const MciCommandRecord play = mci->commands(MCI_PLAY).value(0);
        QCOMPARE(play.from, 1000u);
        QCOMPARE(play.to, 5000u);
        QCOMPARE(play.flags & (MCI_FROM | MCI_TO), MCI_FROM | MCI_TO);
        QCOMPARE(device.play(2000, std::nullopt), 0u);
        // Without an end the flag itself must be missing; a to of 0 with MCI_TO set would be an
        // end at 0.
        QCOMPARE(mci->commands(MCI_PLAY).value(1).flags & MCI_TO, 0u);
        // One failure is handed back to the caller and does not stick: the close below succeeds.
        mci->failNext(MCI_PAUSE, MCIERR_DRIVER_INTERNAL);
        QCOMPARE(device.pause(), MCIERR_DRIVER_INTERNAL);
        QCOMPARE(device.close(), 0u);
        QVERIFY(!device.isOpen());
    }

    void errorTextsLeaveOutTheSharedPrefix()
    {
        const QString text = MovieDevice::errorText(MCIERR_FILE_NOT_FOUND);
        // Must come before at(0), which may not be used on an empty string.
        QVERIFY(!text.isEmpty());
        QVERIFY2(!text.startsWith(QLatin1String("MCI")), qPrintable(text));
        QVERIFY(text.at(0).isUpper());
    }
};

QTEST_MAIN(TestMovieDevice)
#include "test_moviedevice.moc"
