// The command line at start-up and the options that survive a restart.
#include "platform/application.h"
#include "playerwindow.h"
#include "scripteddevice.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

// The command line's Play click plays on a scripted device, so that the
// entries stay where the command line put them.
class TestMainWindowStartup : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Forms reach this device only by its name, through DeviceName = "Scripted".
    std::unique_ptr<ScriptedMci> mci;

    // Arguments that name files: "@x" becomes an existing file x in the test folder.
    QList<QByteArray> files(const QList<QByteArray>& args)
    {
        // Arguments without "@" pass through unchanged, so switches and files keep their order.
        // With /tmp/t as the test folder, {"@a.mpg", "/play"} becomes {"/tmp/t/a.mpg", "/play"}.
        QList<QByteArray> out;
        for (const QByteArray& a : args) {
            if (!a.startsWith('@')) {
                out << a;
                continue;
            }
            const QByteArray path = QFile::encodeName(dir.path()) + '/' + a.mid(1);
            QFile f(QFile::decodeName(path));
            // Opening for writing creates the file, or empties one that is there. QFile makes no
            // folders, so the folder in a name such as "@sub/a.mpg" must exist before the call.
            f.open(QIODevice::WriteOnly);
            out << path;
        }
        return out;
    }

    QList<QByteArray> lines(const Player& player)
    {
        QList<QByteArray> out;
        for (int i = 0; i < player.Movies().MovieCount(); ++i)
            out << player.Movies().GetMovieField(i, mfFile);
        return out;
    }

    // The player with its window, playing on the scripted device; the
    // command line is read when the test says.
    static void makeScripted(PlayerWindow& w)
    {
        w.make();
        w.player->StopTimers();
        w.player->SetDeviceType("Scripted");
    }

private slots:
    void initTestCase()
    {
        isolateUserFolders();
        mci = std::make_unique<ScriptedMci>("Scripted");
    }
    void cleanupTestCase() { mci.reset(); }

    // The expected movies use the same "@" names as the arguments, so that files() turns both into
    // the same full paths.
    void commandLine_data()
    {
        QTest::addColumn<QList<QByteArray>>("args");
        QTest::addColumn<bool>("closeAtEnd");
        QTest::addColumn<QList<QByteArray>>("movies");

        QTest::newRow("no arguments") << QList<QByteArray>{} << false << QList<QByteArray>{};
        QTest::newRow("files") << QList<QByteArray>{"@a.mpg", "@b.mpg"} << false
                               << QList<QByteArray>{"@a.mpg", "@b.mpg"};
        QTest::newRow("/play") << QList<QByteArray>{"@a.mpg", "/play"} << true << QList<QByteArray>{"@a.mpg"};
        QTest::newRow("/PLAY first") << QList<QByteArray>{"/PLAY", "@a.mpg"} << true << QList<QByteArray>{"@a.mpg"};
        QTest::newRow("/Play mixed") << QList<QByteArray>{"@a.mpg", "/Play"} << true << QList<QByteArray>{"@a.mpg"};
        // The first copy is the switch; the second is taken as a movie link.
        QTest::newRow("/play twice") << QList<QByteArray>{"/play", "@a.mpg", "/PLAY"} << true
                                     << QList<QByteArray>{"@a.mpg", "/PLAY"};
        // The whole argument has to match: "/playx" only begins like the switch, so it becomes an
        // entry and CloseAtEnd stays false.
        QTest::newRow("not the switch") << QList<QByteArray>{"@a.mpg", "/playx"} << false
                                        << QList<QByteArray>{"@a.mpg", "/playx"};
    }

    void commandLine()
    {
        QFETCH(QList<QByteArray>, args);
        QFETCH(bool, closeAtEnd);
        QFETCH(QList<QByteArray>, movies);

        PlayerWindow w;
        makeScripted(w);
        Player& player = *w.player;
        Application::setArguments(QList<QByteArray>{"merlodisc"} + files(args));
        player.OpenCommandLine();
        // The first movie opens while the window answers.
        QTRY_VERIFY(!player.Opening() && !player.Walking());
        QCOMPARE(player.CloseAtEnd(), closeAtEnd);
        QCOMPARE(lines(player), files(movies));
        QCOMPARE(player.State(), movies.isEmpty() ? psClosed : psPlaying);
        QCOMPARE(player.CurrentEntry(), movies.isEmpty() ? -1 : 0);
        QVERIFY(!player.SuppressCover());
    }

    // Shuffle picks the first movie at random and leaves "/play" in force.
    void shufflePicksAnyEntryAndKeepsPlay()
    {
        QSet<int> picked;
        for (int run = 0; run < 60; ++run) {
            PlayerWindow w;
            makeScripted(w);
            w.part<QCheckBox>("CheckBoxShuffle")->setChecked(true);
            w.player->Movies().SeedRandom(quint32(run));
            Application::setArguments(files({"merlodisc", "/play", "@a.mpg", "@b.mpg", "@c.mpg"}));
            w.player->OpenCommandLine();
            QVERIFY(w.player->CloseAtEnd());
            QCOMPARE(w.player->Movies().MovieCount(), 3);
            picked.insert(w.player->CurrentEntry());
        }
        QCOMPARE(picked, (QSet<int>{0, 1, 2}));
    }

    // Relative names on the command line mean the folder the program started
    // in; relative entries of a list file mean the list's folder.
    void relativeArgumentsAndListEntries()
    {
        const QByteArray root = QFile::encodeName(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("sub"));
        files({"@sub/a.mpg", "@sub/b.mpg"});
        QFile list(dir.filePath(QStringLiteral("sub/list.mls")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("b.mpg,\"Bee\"\r\n");
        list.close();
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));

        PlayerWindow w;
        makeScripted(w);
        Player& player = *w.player;
        Application::setArguments({"merlodisc", "sub/a.mpg", "./sub/list.mls"});
        player.OpenCommandLine();
        QDir::setCurrent(before);
        QTRY_VERIFY(!player.Opening() && !player.Walking());
        QCOMPARE(lines(player), (QList<QByteArray>{root + "/sub/a.mpg", root + "/sub/b.mpg"}));
        QCOMPARE(player.Movies().GetMovieField(1, mfTitle), QByteArray("Bee"));
        QCOMPARE(player.State(), psPlaying);
    }

    void storedDeviceName()
    {
        {
            PlayerWindow w;
            w.make();
            w.form->show();
            QCOMPARE(w.player->DeviceType(), QByteArray("ActiveMovie"));   // nothing stored yet
            w.player->SetDeviceType("MPEGVideo");
            w.form->close();
        }
        PlayerWindow w;
        w.make();
        w.form->show();
        QCOMPARE(w.player->DeviceType(), QByteArray("MPEGVideo"));
    }

    void timerOpenFiresOnceAndReadsTheCommandLine()
    {
        Application::setArguments(files({"merlodisc", "@a.mpg"}));
        PlayerWindow w;
        w.make();
        w.player->SetDeviceType("Scripted");
        auto* timerOpen = partOf<QTimer>(w.player.get(), "TimerOpen");
        QVERIFY(timerOpen);
        QVERIFY(timerOpen->isActive());
        QCOMPARE(timerOpen->interval(), 500);
        QTRY_COMPARE(w.player->Movies().MovieCount(), 1);
        QVERIFY(!timerOpen->isActive());
        QTest::qWait(700);
        QCOMPARE(w.player->Movies().MovieCount(), 1);
    }

    void firstShowShowsThePreviewPage()
    {
        PlayerWindow w;
        makeScripted(w);
        auto* pages = w.part<QStackedWidget>("PageControl");
        QCOMPARE(pages->currentWidget(), w.part<QWidget>("TabSheetMovie"));
        w.form->show();
        QCOMPARE(pages->currentWidget(), w.part<QWidget>("TabSheetPreview"));
        // A movie that plays brings the Movie page; a later show keeps it.
        w.player->Movies().AddMovies(files({"@a.mpg"}), false);
        w.form->BitBtnPlayClick();
        QTRY_VERIFY(!w.player->Opening());
        QCOMPARE(w.player->State(), psPlaying);
        QCOMPARE(pages->currentWidget(), w.part<QWidget>("TabSheetMovie"));
        w.form->hide();
        w.form->show();
        QCOMPARE(pages->currentWidget(), w.part<QWidget>("TabSheetMovie"));
    }

    void storedOptionsSurviveARestart()
    {
        Application::setArguments({"merlodisc"});
        {
            PlayerWindow w;
            w.make();
            w.form->show();
            w.part<QCheckBox>("CheckBoxLoop")->setChecked(true);
            w.part<QCheckBox>("CheckBoxShuffle")->setChecked(true);
            w.form->move(120, 80);
            w.form->resize(500, 460);
            w.form->close();
        }
        PlayerWindow w;
        w.make();
        TFormMain& form = *w.form;
        w.player->Movies().AddMovies({"/m/a.mpg", "/m/b.mpg"}, false);
        w.player->SelectMovie(1);
        // Before the first show nothing is restored: no Loop, so no Next at the last entry.
        QVERIFY(!w.part<QCheckBox>("CheckBoxLoop")->isChecked());
        QVERIFY(!w.player->Loop());
        QVERIFY(!form.Shown().nextEnabled);
        form.show();
        QVERIFY(w.part<QCheckBox>("CheckBoxLoop")->isChecked());
        QVERIFY(w.part<QCheckBox>("CheckBoxShuffle")->isChecked());
        QVERIFY(!w.part<QCheckBox>("CheckBoxFullScreen")->isChecked());
        QVERIFY(!w.part<QCheckBox>("CheckBoxOnTop")->isChecked());
        // Restoring ran the boxes' handlers: the player has the options, and
        // the buttons were refreshed.
        QVERIFY(w.player->Loop());
        QVERIFY(w.player->Shuffle());
        QVERIFY(form.Shown().nextEnabled);
        QCOMPARE(form.size(), QSize(500, 460));
    }
};

QTEST_MAIN(TestMainWindowStartup)
#include "test_mainwindow_startup.moc"
