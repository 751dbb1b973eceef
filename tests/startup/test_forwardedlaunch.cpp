// A second start's files, handed to the copy that runs: the names as they
// arrive, and how the copy takes them (a new list, or added to the list of a
// launch a moment before).
#include "desktop/alterego.h"
#include "desktop/forwardedlaunch.h"
#include "desktop/launchorder.h"
#include "desktop/launchservice.h"
#include "platform/application.h"
#include "playback/playercontrol.h"
#include "testsupport.h"
#include "widgets/filedrop.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// The player as the launches reach it: which files, replacing or added.
class DropRecorder final : public PlayerControl {
public:
    QStringList log;
    MovieListModel list;
    MovieListModel& Movies() override { return list; }
    int CurrentEntry() const override { return -1; }
    void SelectEntry(int) override {}
    void AddMovies(const QList<QByteArray>&) override {}
    void AddDroppedFiles(const QMimeData* drop) override { record("add", drop); }
    void PlayDroppedFiles(const QMimeData* drop) override { record("play", drop); }
    void ClearMovies() override {}
    bool opened = true;
    bool CommandLineOpened() const override { return opened; }
    bool CanPress(PlayerButton) const override { return false; }
    void Press(PlayerButton) override {}
    void PressPlayPause() override {}
    void Pause() override {}
    TPlayerState State() const override { return psClosed; }
    bool Opening() const override { return false; }
    PlaySpan Selection() const override { return {}; }
    std::uint32_t PositionMs() override { return 0; }
    int PositionSec() const override { return 0; }
    void SeekTo(std::uint32_t) override {}
    bool FullScreen() const override { return false; }
    void SetFullScreen(bool) override {}
    bool Loop() const override { return false; }
    void SetLoop(bool) override {}
    bool Shuffle() const override { return false; }
    void SetShuffle(bool) override {}
    QByteArray DeviceType() const override { return {}; }
    quint32 PlayingDevice() const override { return 0; }

private:
    void record(const char* how, const QMimeData* drop)
    {
        QStringList names;
        for (const QByteArray& name : UsableDroppedFiles(drop))
            names << QString::fromLatin1(name.mid(name.lastIndexOf('/') + 1).toPercentEncoding(" '\""));
        log << QLatin1String(how) + QLatin1Char(' ') + names.join(QLatin1Char(','));
    }
};

// By its bytes: a name that is not UTF-8 would not survive a QString.
void touch(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
}

} // namespace

class TestForwardedLaunch : public QObject {
    Q_OBJECT
private slots:
    void filesOfALaunch_data()
    {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QList<QByteArray>>("files");
        const QByteArray dir = "/home/u/my \"films\" caf\xe9";
        QTest::newRow("relative, in the start's folder")
            << QList<QByteArray>{"a b.mpg", "sub/it's.mls"} << dir
            << QList<QByteArray>{dir + "/a b.mpg", dir + "/sub/it's.mls"};
        QTest::newRow("absolute names stand; /play is no name")
            << QList<QByteArray>{"/PLAY", "/m/x\xff.mpg", "/play"} << dir << QList<QByteArray>{"/m/x\xff.mpg"};
        QTest::newRow("dots resolve") << QList<QByteArray>{"../up.mpg", "./here.mpg"} << QByteArray("/a/b")
                                      << QList<QByteArray>{"/a/up.mpg", "/a/b/here.mpg"};
        // A folder that is not absolute cannot place a relative name: the
        // copy's own folder would be the wrong place.
        QTest::newRow("no usable folder") << QList<QByteArray>{"a.mpg", "/b.mpg"} << QByteArray("rel")
                                          << QList<QByteArray>{"/b.mpg"};
        QTest::newRow("empty and NUL") << QList<QByteArray>{"", QByteArray("/a\0b.mpg", 8), "/c.mpg"} << dir
                                       << QList<QByteArray>{"/c.mpg"};
    }
    void filesOfALaunch()
    {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QByteArray, folder);
        QFETCH(QList<QByteArray>, files);
        QCOMPARE(LaunchedFiles({arguments, folder}), files);
    }

    void namesCrossAsTheyAre()
    {
        // Bytes that are not UTF-8, escapes, and what an address would cut.
        const QList<QByteArray> paths{"/m/caf\xe9 1.mpg", "/m/100%.mpg", "/m/a#b?c.mpg", "/m/line\nbreak.mpg",
                                      "/m/\"q\" 'q'.mls"};
        QMimeData drop;
        drop.setData(QStringLiteral("text/uri-list"), FileUriList(paths));
        QCOMPARE(DroppedFileNames(&drop), paths);
    }

    void launchesInOneSeries_data()
    {
        QTest::addColumn<QList<qint64>>("starts");   // ms, in the order the launches arrive
        QTest::addColumn<QList<bool>>("continues");
        QTest::newRow("first") << QList<qint64>{5000} << QList<bool>{false};
        QTest::newRow("file manager, five files") << QList<qint64>{0, 80, 150, 900, 1850}
                                                  << QList<bool>{false, true, true, true, true};
        QTest::newRow("a second apart") << QList<qint64>{0, 1000, 2500} << QList<bool>{false, false, false};
        QTest::newRow("later, a new list") << QList<qint64>{0, 300, 4000, 4100}
                                           << QList<bool>{false, true, false, true};
        // A start whose wait for the earlier ones gave up arrives after a later one.
        QTest::newRow("arrived after a later start") << QList<qint64>{5000, 5300, 5100, 5900}
                                                     << QList<bool>{false, true, true, true};
        QTest::newRow("from an older opening") << QList<qint64>{5000, 3000} << QList<bool>{false, false};
    }
    void launchesInOneSeries()
    {
        QFETCH(QList<qint64>, starts);
        QFETCH(QList<bool>, continues);
        LaunchSeries series;
        QList<bool> got;
        for (qint64 ms : starts)
            got << series.Continues(ms);
        QCOMPARE(got, continues);
    }

    // What places a launch is when it was started, not when it arrived: on a
    // busy machine a file manager's starts reach the running copy late and
    // together, and the files of one opening must still add up to one list.
    void theStartPlacesALaunchNotItsArrival()
    {
        QTemporaryDir tmp;
        const QByteArray dir = QFile::encodeName(tmp.path());
        for (const char* name : {"a.mpg", "b.mpg", "c.mpg", "d.mpg"})
            touch(dir + '/' + name);
        DropRecorder player;
        LaunchService service(&player);
        const qint64 started = BootClockMs() - 60000;
        // Arriving together, a minute late: the second started a moment
        // after the first, the third seconds later, the fourth a moment after it.
        QVERIFY(service.Take({{"a.mpg"}, dir, 0, started}));
        QVERIFY(service.Take({{"b.mpg"}, dir, 0, started + 300}));
        QVERIFY(service.Take({{"c.mpg"}, dir, 0, started + 5000}));
        QVERIFY(service.Take({{"d.mpg"}, dir, 0, started + 5400}));
        QTRY_COMPARE(player.log, (QStringList{"play a.mpg", "add b.mpg", "play c.mpg", "add d.mpg"}));
    }

    // Starts made one after another take their part in the order they were
    // made, however late each reaches its own beginning (the first here
    // the latest): the first runs, the others hand over one after another.
    void startsTakeTheirPartInTheOrderTheyWereMade()
    {
        QTemporaryDir tmp;
        const QString log = tmp.filePath(QStringLiteral("parts"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp.path());
        // A bus of their own: this test, an earlier start of the same
        // program, is not theirs to wait for.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + tmp.filePath(QStringLiteral("bus")));
        env.insert(QStringLiteral("MERLO_ORDER_LOG"), log);
        constexpr int starts = 4;
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int i = 0; i < starts; ++i) {
            env.insert(QStringLiteral("MERLO_ORDER_START"), QString::number(i));
            // As a busy machine makes it: the earlier a start, the later it
            // gets going.
            env.insert(QStringLiteral("MERLO_ORDER_DELAY_MS"), QString::number((starts - 1 - i) * 150));
            auto& p = processes.emplace_back(std::make_unique<QProcess>());
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(), QStringList());
            QVERIFY(p->waitForStarted());
        }
        // Each notes its part; the running copy then stays until its input ends.
        const auto parts = [&] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                                  : QStringList();
        };
        QTRY_COMPARE_WITH_TIMEOUT(parts().size(), starts, 20000);
        for (const auto& p : processes) {
            p->closeWriteChannel();
            QVERIFY(p->state() == QProcess::NotRunning || p->waitForFinished(20000));
        }
        // The running copy notes its part when it likes; the hand-overs come in their order.
        QCOMPARE(parts().filter(QStringLiteral("runs")), QStringList{"runs 0"});
        QCOMPARE(parts().filter(QStringLiteral("hands over")), (QStringList{"hands over 1", "hands over 2", "hands over 3"}));
        for (const auto& p : processes)
            QCOMPARE(p->exitCode(), 0);
    }

    void runningCopyTakesLaunches()
    {
        QTemporaryDir tmp;
        const QByteArray dir = QFile::encodeName(tmp.path()) + "/f \"1\"";
        QVERIFY(QDir().mkpath(QString::fromLocal8Bit(dir)));
        for (const char* name : {"a.mpg", "b\xe9.mpg", "c.mls", "d.mpg"})
            touch(dir + '/' + name);
        DropRecorder player;
        player.opened = false;
        LaunchService service(&player);

        // Nothing that exists: refused, and no series begins.
        const qint64 started = BootClockMs();
        QVERIFY(!service.Take({{"missing.mpg", "/play"}, dir, 0, started}));
        QVERIFY(service.Take({{"/play", "a.mpg", "missing.mpg", "b\xe9.mpg"}, dir, 0, started + 10}));
        QVERIFY(service.Take({{dir + "/c.mls"}, "/", 0, started + 20}));
        // A launch whose start stopped waiting is not taken behind its back.
        QVERIFY(!service.Take({{"d.mpg"}, dir, MonotonicMs() - 1, started + 30}));
        // Taken from the event loop, in their order, once the player's own
        // command line is in: the first a new list, the next added.
        QVERIFY(holdsFor(100, [&] { return player.log.isEmpty(); }));
        player.opened = true;
        QTRY_COMPARE(player.log, (QStringList{"play a.mpg,b%E9.mpg", "add c.mls"}));

        // A dialog waits for the user: the launch (of a later opening) waits
        // with it, and is not lost.
        player.log.clear();
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [&] {
            QVERIFY(service.Take({{"d.mpg"}, dir, 0, started + 5000}));
            QVERIFY(holdsFor(300, [&] { return player.log.isEmpty(); }));
            dialog.reject();
        });
        dialog.exec();
        QTRY_COMPARE(player.log, QStringList{"play d.mpg"});
        // By its bytes: the temporary folder cannot remove a name that is not UTF-8.
        ::unlink((dir + "/b\xe9.mpg").constData());
    }
};

// One of the starts of startsTakeTheirPartInTheOrderTheyWereMade: takes the
// guard as the program does, then notes its part, a start that hands over
// once the earlier ones have handed theirs.
int orderedStart()
{
    QThread::msleep(qEnvironmentVariableIntValue("MERLO_ORDER_DELAY_MS"));
    const QByteArray n = qgetenv("MERLO_ORDER_START");
    Application::setExeName("/opt/merlo/ordered player");
    AlterEgoSetUp();
    QByteArray line;
    if (FirstInstance)
        line = "runs " + n + '\n';
    else if (EarlierStartsHandedOver(MonotonicMs() + 10000))
        line = "hands over " + n + '\n';
    else
        line = "gave up " + n + '\n';
    const int fd = ::open(qgetenv("MERLO_ORDER_LOG").constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && ::write(fd, line.constData(), size_t(line.size())) == line.size();
    if (fd >= 0)
        ::close(fd);
    // The running copy holds the guard until its input ends.
    if (FirstInstance) {
        char c;
        while (::read(0, &c, 1) > 0) {
        }
    }
    AlterEgoCleanUp();
    return written ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("MERLO_ORDER_START"))
        return orderedStart();
    QApplication app(argc, argv);
    TestForwardedLaunch test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_forwardedlaunch.moc"
