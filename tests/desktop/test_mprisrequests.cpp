// What callers of the media interface may ask and how it is taken: commands
// one a turn of the event loop, seeks and opens in a row merged, volume
// writes saved once, property writes of another type refused, OpenUri's
// refusals saying why, and callers of another user refused, by both of the
// player's services.
#include "desktop/launchservice.h"
#include "desktop/mprisservice.h"
#include "playback/mpv/mpvsettings.h"
#include "playback/playercontrol.h"
#include "testsupport.h"
#include "widgets/filedrop.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char Path[] = "/org/mpris/MediaPlayer2";
constexpr char Root[] = "org.mpris.MediaPlayer2";
constexpr char Player[] = "org.mpris.MediaPlayer2.Player";
// Recorder reports this device type, and the volume test loads and saves MpvSettings under it, so
// the service and the test meet in the same stored settings.
const QByteArray device = "MPEGVideo";

// The player as the service reaches it: a movie of 100 s playing, and
// every command it is given, in order.
class Recorder final : public PlayerControl {
public:
    // Drops, presses, play/pause and seeks land here as text. Shuffle, loop and full screen only
    // change the flags below, so a test of those reads the flags and finds nothing in the log.
    QStringList log;
    MovieListModel list;
    bool shuffle = false, loop = false, full = false;
    Recorder() { list.AddMovies({"/m/a.mpg"}, false); }
    MovieListModel& Movies() override { return list; }
    int CurrentEntry() const override { return list.CurrentIndex(); }
    void SelectEntry(int) override {}
    void AddMovies(const QList<QByteArray>&) override {}
    void AddDroppedFiles(const QMimeData* drop) override { log << "add " + names(drop); }
    // An opened address reaches the player as a drop, so a successful OpenUri shows up as "open"
    // and the file's name.
    void PlayDroppedFiles(const QMimeData* drop) override { log << "open " + names(drop); }
    void ClearMovies() override {}
    bool CommandLineOpened() const override { return true; }
    // No button is refused, so a command missing from the log was merged or dropped before it came
    // here.
    bool CanPress(PlayerButton) const override { return true; }
    // The log holds the enum's number: in the tests Play comes out as "press 0" and Pause as
    // "press 1".
    void Press(PlayerButton button) override { log << QStringLiteral("press %1").arg(int(button)); }
    void PressPlayPause() override { log << "playpause"; }
    void Pause() override {}
    TPlayerState State() const override { return psPlaying; }
    bool Opening() const override { return false; }
    PlaySpan Selection() const override { return {0, 100000}; }
    // The place stays at 20 s whatever SeekTo is given, so the expected results of relative seeks
    // can be worked out from it: ten seeks of 1 s, merged, give 20000 + 10 * 1000 = 30000, while
    // ten separate ones would each log 21000.
    std::uint32_t PositionMs() override { return 20000; }
    // A second away from PositionMs on purpose of the sums: an offset counted from here would end
    // at 31000 instead of 30000, and the seek tests would fail.
    int PositionSec() const override { return 21; }
    void SeekTo(std::uint32_t placeMs) override { log << QStringLiteral("seek %1").arg(placeMs); }
    bool FullScreen() const override { return full; }
    void SetFullScreen(bool on) override { full = on; }
    bool Loop() const override { return loop; }
    void SetLoop(bool on) override { loop = on; }
    bool Shuffle() const override { return shuffle; }
    void SetShuffle(bool on) override { shuffle = on; }
    QByteArray DeviceType() const override { return device; }
    quint32 PlayingDevice() const override { return 1; }

private:
    static QString names(const QMimeData* drop)
    {
        QStringList out;
        // Only the name after the last slash is kept, so that expected logs need not know the
        // temporary folder. A name without a slash stays whole, as lastIndexOf then gives -1 and
        // the cut starts at 0.
        for (const QByteArray& name : UsableDroppedFiles(drop))
            out << QFile::decodeName(name.mid(name.lastIndexOf('/') + 1));
        return out.join(',');
    }
};

// A session bus of the test's own; config: a configuration file, else the
// standard session bus's.
class Bus {
public:
    // Waiting after the kill lets the process end before its QProcess is destroyed. A test
    // declares its Bus before its Connection, so the connection is let go of first and the daemon
    // stops last.
    ~Bus()
    {
        daemon.kill();
        daemon.waitForFinished();
    }
    // Gives the address to connect to, or an empty array if the daemon does not start or prints no
    // address in time.
    QByteArray start(const QString& config = QString())
    {
        // Without forking, the daemon stays the child that the destructor kills. It prints its
        // address on standard output, where the lines below read it.
        daemon.start(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")),
                     {config.isEmpty() ? QStringLiteral("--session") : QStringLiteral("--config-file=") + config,
                      QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        // canReadLine waits for the line's end, so a half-written address is never taken.
        if (!daemon.waitForStarted() || !QTest::qWaitFor([this] { return daemon.canReadLine(); }))
            return QByteArray();
        return daemon.readLine().trimmed();
    }

private:
    QProcess daemon;
};

// The call is addressed to the unique name of the very connection it is sent from: caller and
// service share one connection in these tests, and no well-known name is needed to reach the
// player.
QDBusMessage busCall(const QDBusConnection& bus, const char* interface, const char* member, const QVariantList& args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(bus.baseService(), QLatin1String(Path), QLatin1String(interface),
                                                    QLatin1String(member));
    m.setArguments(args);
    return m;
}

// A call answered while the event loop runs here, where the service lives.
QDBusMessage answerOf(const QDBusConnection& caller, const QDBusMessage& call)
{
    QDBusPendingCall pending = caller.asyncCall(call);
    // After ten seconds without an answer a blank message is returned, which is neither a reply
    // nor an error.
    if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 10000))
        return QDBusMessage();
    return pending.reply();
}

// The test's own connection to a bus, let go of however the test ends.
struct Connection {
    // The connection name is fixed, and connectToBus hands back an open connection of the same
    // name. So only one of these may exist at a time, and each data row gets its own new bus only
    // because the destructor gave up the name.
    explicit Connection(const QByteArray& address)
        : bus(QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("own")))
    {
    }
    ~Connection()
    {
        // Both paths are tried, whichever the test registered; unregistering an unused one does
        // nothing. It comes before the disconnect because the member still holds the connection
        // open, and the service outlives this object.
        for (const char* path : {"/org/merlodisc/Launch", Path})
            bus.unregisterObject(QLatin1String(path));
        QDBusConnection::disconnectFromBus(QStringLiteral("own"));
    }
    QDBusConnection bus;
};

// A window that counts the requests to close it (a Quit).
class Window : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        QWidget::closeEvent(event);
    }
};

// The error's name, or an empty string for any other message, the blank one of a timeout included.
// The tests that use it therefore also compare the player's log or state.
QString errorOf(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString();
}
} // namespace

class TestMprisRequests : public QObject {
    Q_OBJECT
    Window window;
    // Made anew for each test and each data row, so logs and flags start empty. The service keeps
    // using it, so it must live longer than mpris.
    Recorder* player = nullptr;
    MprisService* mpris = nullptr;

    // At least one pass of the event loop, then more while commands wait. If the ten seconds run
    // out it returns without failing, and the comparison after it shows what is missing.
    void settle()
    {
        const QDeadlineTimer limit(10000);
        do
            QCoreApplication::processEvents();
        while (mpris->CommandsWaiting() && !limit.hasExpired());
    }

private slots:
    void initTestCase() { isolateUserFolders(); }
    void init()
    {
        player = new Recorder;
        mpris = new MprisService(player, &window);
    }
    void cleanup()
    {
        // Commands still waiting are run while both objects exist. The service is deleted before
        // the player it was given, and exchange leaves null in each member, not a dangling
        // pointer.
        settle();
        delete std::exchange(mpris, nullptr);
        delete std::exchange(player, nullptr);
    }

    // Each command has a turn of the event loop of its own: the window's
    // events come between any two.
    void oneCommandATurn()
    {
        mpris->Play();
        mpris->Pause();
        // Both calls have returned with the log still empty, as they only queue their commands.
        // The loop stops at the first pass that runs one; had that pass run both, the next
        // comparison would find two entries.
        while (player->log.isEmpty())
            QCoreApplication::processEvents();
        QCOMPARE(player->log, QStringList{"press 0"});
        settle();
        QCOMPARE(player->log, (QStringList{"press 0", "press 1"}));
    }

    // Seeks in a row lead where the last one goes (offsets add up), opens in
    // a row open the last; others in between keep their place.
    void requestsInARowAreMerged_data()
    {
        QTest::addColumn<QString>("requests");
        QTest::addColumn<QStringList>("done");
        QTest::newRow("a slider's 300 positions") << "300 positions" << QStringList{"seek 42000"};
        // The offsets add up to 10 s from the player's 20 s: 20000 + 10000 = 30000 ms.
        QTest::newRow("ten seeks of a second") << "10 seeks" << QStringList{"seek 30000"};
        // The press splits the run. The position before it stays, while 6 s and 7 s after it
        // become one seek to 7000.
        QTest::newRow("positions with a pause between")
            << "position, pause, position" << QStringList{"seek 5000", "press 1", "seek 7000"};
        // An offset is not merged into a position before it. It is counted from where the player
        // stands when its turn comes, which is still 20000 in Recorder, hence 21000 and not 6000.
        QTest::newRow("a position, then a seek") << "position, seek" << QStringList{"seek 5000", "seek 21000"};
        // The loop's last index is 49, which is odd, so the last address is b's.
        QTest::newRow("opens of 50 files") << "50 opens" << QStringList{"open b.mpg"};
    }
    void requestsInARowAreMerged()
    {
        QFETCH(QString, requests);
        QFETCH(QStringList, done);
        QTemporaryDir dir;
        const QByteArray a = QFile::encodeName(dir.path()) + "/a.mpg", b = QFile::encodeName(dir.path()) + "/b.mpg";
        // The files have to exist, because OpenUri refuses an address with no file behind it.
        writeTestFile(a, "a");
        writeTestFile(b, "b");
        const QDBusObjectPath track = mpris->TrackId();
        if (requests == QLatin1String("300 positions")) {
            // Positions are in microseconds and the player's seeks in milliseconds. The remainder
            // keeps each position at 89 s or less, inside the 100 s movie, and the last one here
            // is 298 % 90 = 28 s, so only the call after the loop can give 42000.
            for (int i = 0; i < 299; ++i)
                mpris->SetPosition(track, qlonglong(i % 90) * 1000000);
            mpris->SetPosition(track, 42000000);
        } else if (requests == QLatin1String("10 seeks")) {
            for (int i = 0; i < 10; ++i)
                mpris->Seek(1000000);
        } else if (requests == QLatin1String("position, pause, position")) {
            mpris->SetPosition(track, 5000000);
            mpris->Pause();
            mpris->SetPosition(track, 6000000);
            mpris->SetPosition(track, 7000000);
        } else if (requests == QLatin1String("position, seek")) {
            mpris->SetPosition(track, 5000000);
            mpris->Seek(1000000);
        } else {
            for (int i = 0; i < 50; ++i)
                QVERIFY(!mpris->OpenUri(QString::fromLatin1("file://" + (i % 2 ? b : a).toPercentEncoding("/"))));
        }
        settle();
        QCOMPARE(player->log, done);
    }

    // A written volume reads back at once and is stored once the writes stop.
    void volumeWritesAreStoredOnce()
    {
        // Loading first keeps the other settings as they are. The 50 differs from each volume
        // written below, so a stored 50 means that nothing has been saved yet.
        MpvSettings before = MpvSettings::load(device);
        before.volume = 50;
        QVERIFY(before.save(device));
        // From 0.001 up to 0.3 without a turn of the event loop between, so no timer can fire
        // during the writes.
        for (int i = 1; i <= 300; ++i)
            mpris->SetVolume(i / 1000.0);
        QCOMPARE(mpris->Volume(), 0.3);
        // The stored volume is in percent, the interface's a fraction: 0.3 becomes 30. Here it is
        // still the old 50; the next line runs the event loop until the save has happened.
        QCOMPARE(MpvSettings::load(device).volume, 50);
        QTRY_COMPARE(MpvSettings::load(device).volume, 30);
        QCOMPARE(mpris->Volume(), 0.3);
        // And when the player ends before the pause.
        mpris->SetVolume(0.8);
        // The new service is built first, while the old one still holds its unsaved 0.8, and then
        // the old one is deleted. The file is compared at once, without waiting, so the destructor
        // itself has to save. The new service is there for cleanup, which calls settle on it.
        delete std::exchange(mpris, new MprisService(player, &window));
        QCOMPARE(MpvSettings::load(device).volume, 80);
    }

    // Over the bus: a property written with a value of another type is
    // refused and changes nothing, where a converted one would ("no" is
    // true); read-only and unknown properties say so.
    void propertyWritesOfAnotherTypeAreRefused_data()
    {
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("error");
        // Words for what differs from the start, joined by spaces; empty when nothing changed.
        QTest::addColumn<QString>("state");   // of the player afterwards
        const QString invalid = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
        const QString root = QLatin1String(Root), player = QLatin1String(Player);
        QTest::newRow("Shuffle true") << player << "Shuffle" << QVariant(true) << QString() << "shuffle";
        QTest::newRow("Shuffle \"no\"") << player << "Shuffle" << QVariant(QStringLiteral("no")) << invalid << "";
        QTest::newRow("Shuffle 1") << player << "Shuffle" << QVariant(1) << invalid << "";
        QTest::newRow("Fullscreen \"no\"") << root << "Fullscreen" << QVariant(QStringLiteral("no")) << invalid << "";
        QTest::newRow("Fullscreen true") << root << "Fullscreen" << QVariant(true) << QString() << "full";
        QTest::newRow("Volume \"loud\"") << player << "Volume" << QVariant(QStringLiteral("loud")) << invalid << "";
        // The bus type has to match exactly: even an integer that would convert to a double
        // without loss is refused.
        QTest::newRow("Volume 1 as an integer") << player << "Volume" << QVariant(1) << invalid << "";
        QTest::newRow("Volume 0.25") << player << "Volume" << QVariant(0.25) << QString() << "volume 0.25";
        QTest::newRow("LoopStatus 1") << player << "LoopStatus" << QVariant(1) << invalid << "";
        QTest::newRow("LoopStatus Playlist")
            << player << "LoopStatus" << QVariant(QStringLiteral("Playlist")) << QString() << "loop";
        QTest::newRow("Rate \"fast\"") << player << "Rate" << QVariant(QStringLiteral("fast")) << invalid << "";
        // The value is a string, the property's own type, so the error can only be about writing
        // to it.
        QTest::newRow("PlaybackStatus, read only")
            << player << "PlaybackStatus" << QVariant(QStringLiteral("Stopped"))
            << "org.freedesktop.DBus.Error.PropertyReadOnly" << "";
        QTest::newRow("no such property") << player << "Colour" << QVariant(true)
                                          << "org.freedesktop.DBus.Error.UnknownProperty" << "";
    }
    void propertyWritesOfAnotherTypeAreRefused()
    {
        QFETCH(QString, interface);
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(QString, error);
        QFETCH(QString, state);
        Bus bus;
        const QByteArray address = bus.start();
        QVERIFY(!address.isEmpty());
        Connection connection(address);
        QDBusConnection& own = connection.bus;
        QVERIFY(own.isConnected());
        // The service takes the messages for this path itself, as a virtual object, and SingleNode
        // leaves the paths beneath it out.
        QVERIFY(own.registerVirtualObject(QLatin1String(Path), mpris, QDBusConnection::SingleNode));
        // Recorder has no volume of its own, so a change is told by comparing with the service's
        // value from before the write.
        const double volumeBefore = mpris->Volume();

        // QDBusVariant makes the value travel as a variant with its own type inside, which is the
        // form Set takes. A bare QVariant would be sent as its plain content, and the call would
        // have another signature.
        const QDBusMessage reply = answerOf(
            own, busCall(own, "org.freedesktop.DBus.Properties", "Set",
                         {interface, property, QVariant::fromValue(QDBusVariant(value))}));
        QCOMPARE(errorOf(reply), error);
        // An accepted write may still wait for its turn, so the flags are read only after the
        // queue is empty.
        settle();
        QStringList now;
        if (player->shuffle)
            now << "shuffle";
        if (player->full)
            now << "full";
        if (player->loop)
            now << "loop";
        if (mpris->Volume() != volumeBefore)
            now << QStringLiteral("volume %1").arg(mpris->Volume());
        QCOMPARE(now.join(' '), state);
    }

    // OpenUri of what it does not play answers an error that says why.
    void openUriSaysWhyItIgnoresAnAddress_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("error");   // empty: it plays
        QTest::addColumn<QString>("says");    // a part of the error's text
        // The space is left unencoded here and the address is still expected to play.
        QTest::newRow("a movie") << "file://%1/film 1.mpg" << QString() << QString();
        QTest::newRow("http:") << "http://example.org/film.mpg" << "org.freedesktop.DBus.Error.NotSupported"
                               << "not http:";
        QTest::newRow("smb:") << "smb://server/share/film.mpg" << "org.freedesktop.DBus.Error.NotSupported"
                              << "not smb:";
        QTest::newRow("a missing file") << "file://%1/gone.mpg" << "org.freedesktop.DBus.Error.FileNotFound"
                                        << "no file";
        // The name ends like a movie's, so it is the kind of file that has to be noticed.
        QTest::newRow("a pipe") << "file://%1/pipe.mpg" << "org.freedesktop.DBus.Error.InvalidArgs" << "no plain file";
        QTest::newRow("a folder") << "file://%1" << "org.freedesktop.DBus.Error.InvalidArgs" << "no plain file";
        QTest::newRow("another computer's file") << "file://elsewhere.example/film.mpg"
                                                 << "org.freedesktop.DBus.Error.InvalidArgs" << "this computer";
        // The part before the break names a movie that exists, so the break alone is the reason to
        // refuse it.
        QTest::newRow("a line break") << "file://%1/film 1.mpg\nfile:///x" << "org.freedesktop.DBus.Error.InvalidArgs"
                                      << "line break";
    }
    void openUriSaysWhyItIgnoresAnAddress()
    {
        QFETCH(QString, uri);
        QFETCH(QString, error);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        writeTestFile(folder + "/film 1.mpg", "movie");
        // Opening a pipe for reading blocks while nobody writes to it, and nobody does here, so an
        // attempt to open it would hang the test.
        QVERIFY(::mkfifo((folder + "/pipe.mpg").constData(), 0600) == 0);
        // Only the folder is percent-encoded, with its slashes kept. Addresses without a place for
        // it are used as they stand.
        const QString address = uri.contains(QLatin1String("%1")) ? uri.arg(QString::fromLatin1(folder.toPercentEncoding("/")))
                                                                  : uri;
        Bus bus;
        Connection connection(bus.start());
        QDBusConnection& own = connection.bus;
        QVERIFY(own.registerVirtualObject(QLatin1String(Path), mpris, QDBusConnection::SingleNode));

        const QDBusMessage reply = answerOf(own, busCall(own, Player, "OpenUri", {address}));
        QCOMPARE(errorOf(reply), error);
        // For the movie that plays, the expected text is empty, and each string contains the empty
        // one.
        QVERIFY2(reply.errorMessage().contains(says), qPrintable(reply.errorMessage()));
        settle();
        QCOMPARE(player->log, error.isEmpty() ? QStringList{"open film 1.mpg"} : QStringList());
    }

    // On a bus that admits other users, they reach neither service: no file
    // opened, no quit, no path read, no launch taken. The player's own user
    // is heard. Another user's caller takes root to make.
    void callersOfAnotherUserAreRefused()
    {
        if (::geteuid() != 0)
            QSKIP("calling as another user takes root");
        QTemporaryDir dir;
        const QString folder = dir.path();
        // A temporary folder is closed to other users. The right to pass through it, without
        // listing it, lets the other user reach the bus's socket inside.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ExeGroup | QFileDevice::ExeOther));
        const QString config = folder + QStringLiteral("/bus.conf");
        // This bus lets each user connect and send to each name. A refusal seen below therefore
        // comes from the services and not from the bus, which a standard session bus would not
        // show, as it admits its own user only.
        writeTestFile(QFile::encodeName(config), "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig><type>session</type>"
                      "<listen>unix:path=" + QFile::encodeName(folder) + "/bus</listen><auth>EXTERNAL</auth>"
                      "<policy context=\"default\"><allow user=\"*\"/><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                      "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        const QString movie = folder + QStringLiteral("/film.mpg");
        writeTestFile(QFile::encodeName(movie), "movie");
        Bus bus;
        const QByteArray address = bus.start(config);
        QVERIFY(!address.isEmpty());
        Connection connection(address);
        QDBusConnection& own = connection.bus;
        QVERIFY(own.isConnected());
        QVERIFY(own.registerVirtualObject(QLatin1String(Path), mpris, QDBusConnection::SingleNode));
        // QtDBus passes only types it has been told of, so the list of byte arrays is registered
        // before the receiver goes on the bus.
        qDBusRegisterMetaType<QList<QByteArray>>();
        LaunchService launches(player);
        LaunchReceiver receiver(&launches);
        QVERIFY(own.registerObject(QStringLiteral("/org/merlodisc/Launch"), &receiver, QDBusConnection::ExportAllSlots));
        // dbus-send is given the connection's unique name below; the flood tool's command line
        // names no destination.
        QVERIFY(own.registerService(QStringLiteral("org.merlodisc.Launch.i0000000000000000")));

        // A call as the user nobody (dbus-send, or for a launch the flood
        // tool, which sends the launch's types); its answer, or its error.
        const auto asNobody = [&](const QStringList& call) {
            QProcess send;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // Set for the child process only; the test's own environment stays as it is.
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(address));
            send.setProcessEnvironment(environment);
            // A call starts either with "launch", followed by the file, or with an object path,
            // followed by the method and its typed arguments as dbus-send takes them.
            const QStringList command = call.first() == QLatin1String("launch")
                ? QStringList{binDir() + QStringLiteral("/merlo-busflood"), QStringLiteral("0"), QStringLiteral("Launch"),
                              QStringLiteral("1"), call.last()}
                : QStringList{QStringLiteral("dbus-send"), QStringLiteral("--session"), QStringLiteral("--print-reply"),
                              QStringLiteral("--dest=") + own.baseService()}
                      + call;
            // The ids are changed before the tool starts, and the extra groups are dropped too, so
            // it connects to the bus with none of root's.
            send.start(QStandardPaths::findExecutable(QStringLiteral("setpriv")),
                       QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                   QStringLiteral("--clear-groups")}
                           + command);
            // The services answer from this thread's event loop, so it has to keep running. A
            // blocking waitForFinished would hold up the very answer the tool is waiting for.
            if (!QTest::qWaitFor([&] { return send.state() == QProcess::NotRunning; }, 10000))
                return QStringLiteral("no answer");
            // Both streams are read, since an error is printed on standard error and a reply on
            // standard output.
            return QString::fromLocal8Bit(send.readAllStandardError() + send.readAllStandardOutput()).trimmed();
        };
        const QString denied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
        // The leading "string:" is how dbus-send is told an argument's type.
        const QString uri = QStringLiteral("string:file://") + movie;
        for (const QStringList& call :
             {QStringList{QLatin1String(Path), QStringLiteral("org.mpris.MediaPlayer2.Player.OpenUri"), uri},
              QStringList{QLatin1String(Path), QStringLiteral("org.mpris.MediaPlayer2.Quit")},
              QStringList{QLatin1String(Path), QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                          QStringLiteral("string:org.mpris.MediaPlayer2.Player"), QStringLiteral("string:Metadata")},
              QStringList{QStringLiteral("launch"), movie}}) {
            const QString answer = asNobody(call);
            // The tools put words of their own around the error's name, so it is searched for, not
            // compared.
            QVERIFY2(answer.contains(denied), qPrintable(call.join(' ') + QStringLiteral(": ") + answer));
        }
        // A command queued in spite of the refusal would run now and show in the log or the count
        // of closes.
        settle();
        QCOMPARE(player->log, QStringList());
        QCOMPARE(window.closes, 0);

        // The player's own user is heard.
        QCOMPARE(errorOf(answerOf(own, busCall(own, Player, "OpenUri", {QStringLiteral("file://") + movie}))), QString());
        settle();
        // The same file and method as in the first refused call, so what made the difference there
        // was the caller.
        QCOMPARE(player->log, QStringList{"open film.mpg"});
    }
};

QTEST_MAIN(TestMprisRequests)
#include "test_mprisrequests.moc"
