// The media interface as a desktop hears it, on a session bus of the test's
// own: what each change of the player announces, and every jump of the
// position, made in the window or over the bus.
#include "../player/playerfixture.h"
#include "desktop/mprisservice.h"

#include <QAction>
#include <QCheckBox>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QPointer>
#include <QProcess>
#include <QSlider>
#include <QStandardPaths>
#include <QWheelEvent>
#include <QtTest>

using Seeks = QList<qlonglong>;

// Everything the player's path sends, in the order it came.
class Listener : public QObject {
    Q_OBJECT
public:
    // Tests empty this just before the action they look at, so that it holds only what that action
    // caused.
    QList<QDBusMessage> heard;

    // Picks out the property changes of one interface, the player's unless another is named. The
    // root interface is asked for separately because Fullscreen belongs to it.
    QList<QVariantMap> announcements(const QString& interface = QStringLiteral("org.mpris.MediaPlayer2.Player")) const
    {
        QList<QVariantMap> out;
        for (const QDBusMessage& m : heard) {
            if (m.member() != QLatin1String("PropertiesChanged") || m.arguments().value(0).toString() != interface)
                continue;
            // A map inside a D-Bus message arrives still packed, and the Metadata map within it is
            // packed once more. Both are unpacked here, because a plain toMap() in the tests would
            // give an empty map for a packed one.
            QVariantMap changed = qdbus_cast<QVariantMap>(m.arguments().value(1));
            if (changed.contains(QStringLiteral("Metadata")))
                changed[QStringLiteral("Metadata")] = qdbus_cast<QVariantMap>(changed.value(QStringLiteral("Metadata")));
            out << changed;
        }
        return out;
    }
    Seeks seeks() const
    {
        Seeks out;
        for (const QDBusMessage& m : heard)
            if (m.member() == QLatin1String("Seeked"))
                out << m.arguments().value(0).toLongLong();
        return out;
    }

public slots:
    // Taking the whole message lets one slot serve both signals and keeps them in a single list in
    // order of arrival.
    void message(const QDBusMessage& m) { heard << m; }
};

class TestMprisBus : public QObject {
    Q_OBJECT
    PlayerFixture f;
    // Gone with the window at the end of each test.
    QPointer<MprisService> mpris;
    QProcess bus;
    Listener listener;

    // Looks up the connection opened in initTestCase() by its name, so it is of use only between
    // that and cleanupTestCase().
    static QDBusConnection observer() { return QDBusConnection(QStringLiteral("observer")); }

    // Until the player has taken its turns and all it sent has arrived: an
    // answer to a call comes after every signal sent before it.
    void settle()
    {
        // Commands, a turn each, then the announcement they lead to.
        const QDeadlineTimer limit(10000);
        for (int turn = 0; turn < 3 || (mpris && mpris->CommandsWaiting() && !limit.hasExpired()); ++turn)
            QCoreApplication::processEvents();
        QDBusMessage get = QDBusMessage::createMethodCall(
            QDBusConnection::sessionBus().baseService(), QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("PlaybackStatus");
        QDBusPendingCall answer = observer().asyncCall(get);
        QTRY_VERIFY(answer.isFinished());
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        PlayerFixture::initTestCase();
        // A bus of the test's own, in place of the one the fixture points nowhere.
        bus.start(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForStarted());
        QTRY_VERIFY(bus.canReadLine());
        const QByteArray address = bus.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("observer")).isConnected());
        const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
        QVERIFY(observer().connect(QString(), path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"), &listener, SLOT(message(QDBusMessage))));
        QVERIFY(observer().connect(QString(), path, QStringLiteral("org.mpris.MediaPlayer2.Player"),
                                   QStringLiteral("Seeked"), &listener, SLOT(message(QDBusMessage))));
    }
    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("observer"));
        bus.kill();
        bus.waitForFinished();
    }
    void init()
    {
        f.init();
        mpris = new MprisService(f.player, f.form);
        QVERIFY(mpris->Register());
    }
    void cleanup()
    {
        f.cleanup();
        QDBusConnection::sessionBus().unregisterService(QStringLiteral("org.mpris.MediaPlayer2.merlodisc"));
        settle();
        listener.heard.clear();
    }

    // Full screen as a desktop's controls ask for it: the property is the
    // Full box, written as the box is ticked (the picture goes full screen),
    // and each change, from the bus or the window, is announced once.
    void fullscreenOverTheBus()
    {
        const QByteArray a = f.file("a.mpg");
        f.mci->setMovie(a, 100000, QSize(320, 240));
        f.load({a});
        f.play();
        settle();
        listener.heard.clear();
        const QString root = QStringLiteral("org.mpris.MediaPlayer2");
        auto property = [&](const QString& name) -> QVariant {
            QDBusMessage get = QDBusMessage::createMethodCall(
                QDBusConnection::sessionBus().baseService(), QStringLiteral("/org/mpris/MediaPlayer2"),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
            get << root << name;
            QDBusPendingCall answer = observer().asyncCall(get);
            if (!QTest::qWaitFor([&] { return answer.isFinished(); }))
                return QStringLiteral("no answer");
            return qdbus_cast<QDBusVariant>(answer.reply().arguments().value(0)).variant();
        };
        auto setFullscreen = [&](bool on) {
            QDBusMessage set = QDBusMessage::createMethodCall(
                QDBusConnection::sessionBus().baseService(), QStringLiteral("/org/mpris/MediaPlayer2"),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
            set << root << QStringLiteral("Fullscreen") << QVariant::fromValue(QDBusVariant(on));
            QDBusPendingCall answer = observer().asyncCall(set);
            QTRY_VERIFY(answer.isFinished());
            QVERIFY2(!answer.isError(), qPrintable(answer.error().message()));
        };
        QCOMPARE(property(QStringLiteral("CanSetFullscreen")), QVariant(true));
        QCOMPARE(property(QStringLiteral("Fullscreen")), QVariant(false));

        f.mci->clearCommands();
        setFullscreen(true);
        settle();
        QVERIFY(partOf<QCheckBox>(f.form, "CheckBoxFullScreen")->isChecked());
        QVERIFY(!f.mci->commands(MCI_WINDOW).isEmpty());   // the switch ran: the picture moved
        QCOMPARE(property(QStringLiteral("Fullscreen")), QVariant(true));
        QCOMPARE(listener.announcements(root), QList<QVariantMap>({{{QStringLiteral("Fullscreen"), true}}}));
        // The player's own properties did not change.
        QCOMPARE(listener.announcements().size(), 0);

        listener.heard.clear();
        setFullscreen(true);   // as it is: nothing to tell
        settle();
        QCOMPARE(listener.announcements(root).size(), 0);

        partOf<QCheckBox>(f.form, "CheckBoxFullScreen")->setChecked(false);   // in the window
        settle();
        QCOMPARE(listener.announcements(root), QList<QVariantMap>({{{QStringLiteral("Fullscreen"), false}}}));
        QCOMPARE(property(QStringLiteral("Fullscreen")), QVariant(false));
    }

    // One announcement per turn, with the values as they then stand (the
    // status and the length of the track here); a Seeked for each jump of
    // the position within a track that playing did not make.
    void whatADesktopHears_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("announcements");
        QTest::addColumn<QString>("status");   // announced; empty: not announced
        QTest::addColumn<qlonglong>("length"); // of the track announced; -1: no track announced
        QTest::addColumn<Seeks>("seeks");
        const qlonglong a = 100000000, b = 50000000, s = 1000000;
        QTest::newRow("first start") << "start" << 1 << "Playing" << a << Seeks{};
        QTest::newRow("Pause over the bus") << "pause" << 1 << "Paused" << -1LL << Seeks{};
        QTest::newRow("Next over the bus") << "next" << 1 << "" << b << Seeks{};
        QTest::newRow("automatic move to the next movie") << "end" << 1 << "" << b << Seeks{};
        QTest::newRow("Stop") << "stop" << 1 << "Stopped" << -1LL << Seeks{};
        QTest::newRow("playing on") << "ticks" << 0 << "" << -1LL << Seeks{};
        QTest::newRow("a loop's change that comes and goes") << "loop twice" << 0 << "" << -1LL << Seeks{};
        QTest::newRow("track bar drag while playing") << "drag" << 0 << "" << -1LL << Seeks{30 * s};
        QTest::newRow("track bar drag while paused") << "paused drag" << 0 << "" << -1LL << Seeks{30 * s};
        QTest::newRow("track bar drag to the end: the next movie") << "drag to end" << 1 << "" << b << Seeks{};
        QTest::newRow("Page Down on the track bar") << "page down" << 0 << "" << -1LL << Seeks{60 * s};
        QTest::newRow("arrow key held down, then let go") << "arrow held" << 0 << "" << -1LL << Seeks{3 * s};
        QTest::newRow("mouse wheel on the track bar") << "wheel" << 0 << "" << -1LL << Seeks{3 * s};
        QTest::newRow("Seek over the bus") << "seek" << 0 << "" << -1LL << Seeks{10 * s};
        QTest::newRow("SetPosition over the bus") << "set" << 0 << "" << -1LL << Seeks{42500000};
        QTest::newRow("one-movie loop starts again") << "loop one" << 0 << "" << -1LL << Seeks{0};
        QTest::newRow("Stop, then Play of the same movie") << "stop play" << 2 << "Playing" << a << Seeks{};
    }
    void whatADesktopHears()
    {
        QFETCH(QString, scenario);
        QFETCH(int, announcements);
        QFETCH(QString, status);
        QFETCH(qlonglong, length);
        QFETCH(Seeks, seeks);
        const QByteArray a = f.file("a.mpg"), b = f.file("b.mpg");
        f.mci->setMovie(a, 100000, QSize(320, 240));
        f.mci->setMovie(b, 50000, QSize(320, 240));
        f.load(scenario.startsWith("loop one") ? QList<QByteArray>{a} : QList<QByteArray>{a, b});
        if (scenario != "start")
            f.play();
        if (scenario == "seek" || scenario == "ticks")
            f.tick(2, 500);
        settle();
        listener.heard.clear();

        QSlider* bar = partOf<QSlider>(f.form, "TrackBar");
        if (scenario == "start") {
            mpris->Play();
        } else if (scenario == "pause") {
            mpris->Pause();
        } else if (scenario == "next") {
            mpris->Next();
        } else if (scenario == "end") {
            f.tick(1, 100000);
        } else if (scenario == "stop") {
            mpris->Stop();
        } else if (scenario == "ticks") {
            f.tick(3, 500);
        } else if (scenario == "loop twice") {
            mpris->SetLoopStatus(QStringLiteral("Playlist"));
            mpris->SetLoopStatus(QStringLiteral("None"));
        } else if (scenario == "drag") {
            f.dragTo(30);
        } else if (scenario == "paused drag") {
            f.form->BitBtnPauseClick();
            settle();
            // The pause is announced on a turn of its own.
            QCOMPARE(listener.announcements().size(), 1);
            listener.heard.clear();
            f.dragTo(30);
        } else if (scenario == "drag to end") {
            f.dragTo(bar->maximum());
        } else if (scenario == "page down") {
            QTest::keyClick(bar, Qt::Key_PageDown);
        } else if (scenario == "arrow held") {
            QTest::keyPress(bar, Qt::Key_Right);
            for (int i = 0; i < 2; ++i) {
                QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
                QCoreApplication::sendEvent(bar, &repeat);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
                QCoreApplication::sendEvent(bar, &release);
            }
            settle();
            QVERIFY(listener.seeks().isEmpty());   // not while the key is held
            QTest::keyRelease(bar, Qt::Key_Right);
        } else if (scenario == "wheel") {
            const QPointF at(bar->width() / 2.0, bar->height() / 2.0);
            QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(bar, &wheel);
        } else if (scenario == "seek") {
            mpris->Seek(9 * 1000000LL);   // from the second the ticks reached
        } else if (scenario == "set") {
            mpris->SetPosition(mpris->TrackId(), 42500000);
        } else if (scenario == "loop one") {
            partOf<QCheckBox>(f.form, "CheckBoxLoop")->setChecked(true);
            settle();
            listener.heard.clear();
            f.tick(1, 100000);
        } else if (scenario == "stop play") {
            mpris->Stop();
            settle();
            mpris->Play();
        }
        settle();

        const QList<QVariantMap> heard = listener.announcements();
        QCOMPARE(heard.size(), announcements);
        const QVariantMap last = heard.value(heard.size() - 1);
        QCOMPARE(last.value(QStringLiteral("PlaybackStatus")).toString(), status);
        const QVariantMap track = last.value(QStringLiteral("Metadata")).toMap();
        QCOMPARE(track.value(QStringLiteral("mpris:length"), -1LL).toLongLong(), length);
        QCOMPARE(listener.seeks(), seeks);
        // A jump is told at the place the player then gives as its position.
        if (!seeks.isEmpty()) {
            QCOMPARE(mpris->Position(), seeks.last());
            QCOMPARE(qlonglong(bar->value()) * 1000000LL, seeks.last() / 1000000LL * 1000000LL);
        }
    }
};

QTEST_MAIN(TestMprisBus)
#include "test_mprisbus.moc"
