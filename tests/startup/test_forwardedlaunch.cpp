// A second start's files, handed to the copy that runs: the names as they
// arrive, and how the copy takes them (a new list, or added to the list of a
// launch a moment before).
#include "desktop/launchservice.h"
#include "playback/playercontrol.h"
#include "desktop/forwardedlaunch.h"
#include "widgets/filedrop.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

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
        QTest::addColumn<QList<qint64>>("arrivals");   // ms
        QTest::addColumn<QList<bool>>("continues");
        QTest::newRow("first") << QList<qint64>{5000} << QList<bool>{false};
        QTest::newRow("file manager, five files") << QList<qint64>{0, 80, 150, 900, 1850}
                                                  << QList<bool>{false, true, true, true, true};
        QTest::newRow("a second apart") << QList<qint64>{0, 1000, 2500} << QList<bool>{false, false, false};
        QTest::newRow("later, a new list") << QList<qint64>{0, 300, 4000, 4100}
                                           << QList<bool>{false, true, false, true};
        QTest::newRow("clock went back") << QList<qint64>{5000, 4900} << QList<bool>{false, false};
    }
    void launchesInOneSeries()
    {
        QFETCH(QList<qint64>, arrivals);
        QFETCH(QList<bool>, continues);
        LaunchSeries series;
        QList<bool> got;
        for (qint64 ms : arrivals)
            got << series.Continues(ms);
        QCOMPARE(got, continues);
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
        QVERIFY(!service.Take({{"missing.mpg", "/play"}, dir}));
        QVERIFY(service.Take({{"/play", "a.mpg", "missing.mpg", "b\xe9.mpg"}, dir}));
        QVERIFY(service.Take({{dir + "/c.mls"}, "/"}));
        // A launch whose start stopped waiting is not taken behind its back.
        QVERIFY(!service.Take({{"d.mpg"}, dir, MonotonicMs() - 1}));
        // Taken from the event loop, in their order, once the player's own
        // command line is in: the first a new list, the next added.
        QTest::qWait(100);
        QVERIFY(player.log.isEmpty());
        player.opened = true;
        QTRY_COMPARE(player.log, (QStringList{"play a.mpg,b%E9.mpg", "add c.mls"}));

        // A dialog waits for the user: the launch waits with it, and is not lost.
        QTest::qWait(int(LaunchSeries::SameSeriesMs) + 100);
        player.log.clear();
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [&] {
            QVERIFY(service.Take({{"d.mpg"}, dir}));
            QTest::qWait(300);
            QVERIFY(player.log.isEmpty());
            dialog.reject();
        });
        dialog.exec();
        QTRY_COMPARE(player.log, QStringList{"play d.mpg"});
    }
};

QTEST_MAIN(TestForwardedLaunch)
#include "test_forwardedlaunch.moc"
