// The current movie: SelectMovie, Previous and Next with and without Loop,
// the automatic move at the end of a selection, and "/play" closing the
// program at the end of a looped list.
#include "playerfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

class TestPlayerNavigation : public QObject {
    Q_OBJECT
    PlayerFixture f;

    // Creates m0.mpg, m1.mpg and so on, so the position in the returned list equals the entry
    // number after load().
    QList<QByteArray> files(int n)
    {
        QList<QByteArray> paths;
        for (int i = 0; i < n; ++i)
            paths << f.file(QByteArray("m").append(QByteArray::number(i)).append(".mpg").constData());
        return paths;
    }
    // Files in the order they were opened since the last clearCommands(). A file opened twice is
    // listed twice, which lets tests count replays.
    QList<QByteArray> openedFiles() const
    {
        QList<QByteArray> opened;
        for (const MciCommandRecord& r : f.mci->commands(MCI_OPEN))
            opened << r.element;
        return opened;
    }

    // Shows the window and starts it as "merlodisc /play FILE FILE" would.
    void startWithPlaySwitch(const QList<QByteArray>& paths, bool loop, const QByteArray& playSwitch = "/play")
    {
        f.form->show();   // restores the stored options: set Loop and the device after it
        f.player->SetDeviceType("Scripted");
        partOf<QCheckBox>(f.form, "CheckBoxLoop")->setChecked(loop);
        // The first argument takes the place of the program name. Exactly two files are passed, so
        // paths must hold at least two.
        Application::setArguments({"merlodisc", playSwitch, paths[0], paths[1]});
        f.player->OpenCommandLine();
        // The arguments are set through a static call and would outlast this test, so they are
        // emptied once they have been read.
        Application::setArguments({});
        f.settle();
    }

private slots:
    void initTestCase() { PlayerFixture::initTestCase(); }
    void init() { f.init(); }
    void cleanup() { f.cleanup(); }

    void selectOnEmptyListDoesNothing()
    {
        f.player->SelectMovie(0);
        f.player->SelectMovie(5);
        // The index is not clamped to 0 when there is no entry to point at: -1 stays.
        QCOMPARE(f.player->CurrentEntry(), -1);
        QVERIFY(f.mci->commands().isEmpty());
    }

    void selectClampsTheIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("current");
        QTest::newRow("past the end") << 99 << 2;
        QTest::newRow("below 0") << -5 << 0;
        QTest::newRow("inside") << 1 << 1;
    }
    void selectClampsTheIndex()
    {
        QFETCH(int, index);
        f.load(files(3));
        // Starts in the middle, so that ending on 2 or on 0 is a real move in the first two rows;
        // the third selects the entry that is already current.
        f.player->SelectMovie(1);
        f.player->SelectMovie(index);
        QTEST(f.player->CurrentEntry(), "current");
    }

    void selectTheCurrentEntry()
    {
        const QList<QByteArray> paths = files(3);
        f.load(paths);
        // Gives a start time to entry 1 alone. The play from 0 checked further down shows that it
        // is not carried over to entry 0.
        f.player->Movies().SetMovieField(1, mfStart, "0:00:01");
        f.player->SelectMovie(1);
        f.play();
        f.mci->clearCommands();
        f.player->SelectMovie(1);   // current and not 0: nothing
        QVERIFY(f.mci->commands().isEmpty());

        f.player->SelectMovie(0);   // playing, so entry 0 plays
        f.settle();
        QCOMPARE(f.player->State(), psPlaying);
        f.player->Movies().SetPlayed(2, true);
        f.mci->clearCommands();
        f.player->SelectMovie(0);   // entry 0 always goes on: stopped and played again
        f.settle();
        // CLOSE comes first: the old device is given up before the same file is opened again, so
        // two are never open together.
        QCOMPARE(f.sent(), QStringList({"CLOSE", "OPEN", "WHERE", "SET", "STATUS", "PAUSE", "RESUME", "PLAY"}));
        QCOMPARE(f.mci->commands(MCI_PLAY).value(0).from, 0u);
        QCOMPARE(f.player->State(), psPlaying);
        QVERIFY(!f.player->Movies().IsPlayed(2));   // every change clears the marks
        QVERIFY(!f.player->SuppressCover());
    }

    void skipWhilePausedLeavesTheNewEntryStopped()
    {
        f.load(files(3));
        f.play();
        f.form->BitBtnPauseClick();
        f.mci->clearCommands();
        f.form->BitBtnSkipClick(partOf<QPushButton>(f.form, "BitBtnNext"));
        QCOMPARE(f.player->CurrentEntry(), 1);
        // The paused movie is closed and no OPEN follows; the new entry waits for a Play.
        QCOMPARE(f.sent(), QStringList{"CLOSE"});
        QCOMPARE(f.player->State(), psClosed);
    }

    void skipWhilePlayingPlaysTheNewEntry()
    {
        const QList<QByteArray> paths = files(3);
        f.load(paths);
        f.play();
        f.mci->clearCommands();
        f.form->BitBtnSkipClick(partOf<QPushButton>(f.form, "BitBtnNext"));
        f.settle();
        QCOMPARE(openedFiles(), QList<QByteArray>{paths[1]});
        f.form->BitBtnSkipClick(partOf<QPushButton>(f.form, "BitBtnPrior"));
        f.settle();
        // The record was not cleared after Next, so it holds both opens in order.
        QCOMPARE(openedFiles(), QList<QByteArray>({paths[1], paths[0]}));
        QCOMPARE(f.player->State(), psPlaying);
    }

    // The keys click Previous and Next only while they are enabled.
    void previousAndNextAtTheEnds_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<bool>("next");   // else Previous
        QTest::addColumn<int>("expected");
        // With three entries, one step past index 2 wraps to 0, and in the next row one step
        // before 0 wraps to 2. Without Loop both stay where they are.
        QTest::newRow("next on the last, loop") << 2 << true << true << 0;
        QTest::newRow("previous on the first, loop") << 0 << true << false << 2;
        QTest::newRow("next on the last, no loop") << 2 << false << true << 2;
        QTest::newRow("previous on the first, no loop") << 0 << false << false << 0;
        QTest::newRow("next in the middle") << 1 << false << true << 2;
    }
    void previousAndNextAtTheEnds()
    {
        QFETCH(int, current);
        QFETCH(bool, loop);
        QFETCH(bool, next);
        f.load(files(3));
        f.player->SelectMovie(current);
        // Loop is set when the entry is already at its place, so the buttons have to follow a
        // change of Loop made at either end of the list.
        partOf<QCheckBox>(f.form, "CheckBoxLoop")->setChecked(loop);
        f.form->ItemButtonsClick(next ? partOf<QAction>(f.form, "ItemNext") : partOf<QAction>(f.form, "ItemPrior"));
        QTEST(f.player->CurrentEntry(), "expected");
    }

    void oneLoopedEntryPlaysAgain()
    {
        const QList<QByteArray> paths = files(1);
        f.mci->setLength(1000);
        f.load(paths);
        partOf<QCheckBox>(f.form, "CheckBoxLoop")->setChecked(true);
        f.play();
        f.form->BitBtnSkipClick(partOf<QPushButton>(f.form, "BitBtnNext"));
        f.settle();
        f.form->BitBtnSkipClick(partOf<QPushButton>(f.form, "BitBtnPrior"));
        f.settle();
        f.tick(2);   // the end of the movie
        // Four opens of the same file: Play, Next, Previous and the end of the movie.
        QCOMPARE(openedFiles(), QList<QByteArray>(4, paths[0]));
        QCOMPARE(f.player->State(), psPlaying);
        // Every replay closed the device before it; otherwise up to four would be open.
        QCOMPARE(f.mci->openDevices(), 1);
    }

    void automaticAdvanceKeepsCloseAtEnd()
    {
        f.mci->setLength(1000);
        f.load(files(3));
        f.play();
        // Set by hand instead of by "/play", to show that the move at the end of a movie keeps it
        // whatever switched it on.
        f.player->SetCloseAtEnd(true);
        f.tick(2);
        QCOMPARE(f.player->CurrentEntry(), 1);
        QCOMPARE(f.player->State(), psPlaying);
        QVERIFY(f.player->CloseAtEnd());
    }

    void playSwitchClosesAtTheEndOfALoopedList()
    {
        const QList<QByteArray> paths = files(2);
        f.mci->setLength(1000);
        CloseCounter closes;
        // The counter is a local object. Qt takes an event filter off the window when the filter
        // object is destroyed, so nothing has to be removed by hand.
        f.form->installEventFilter(&closes);
        // Upper case on purpose: the switch is recognized in either case.
        startWithPlaySwitch(paths, true, "/PLAY");
        QVERIFY(f.player->CloseAtEnd());
        QCOMPARE(f.player->State(), psPlaying);

        // The first movie ends and the second starts. The end of an entry that is not the last
        // must not close the window.
        f.tick(2);
        QCOMPARE(f.player->CurrentEntry(), 1);
        QCOMPARE(closes.closes, 0);
        f.tick(2);
        QCOMPARE(closes.closes, 1);
        QVERIFY(!f.form->isVisible());
        QCOMPARE(f.player->State(), psClosed);
        QCOMPARE(f.player->PlayingDevice(), 0u);
        QCOMPARE(f.player->CurrentEntry(), 0);   // the entry still moves, but nothing plays
        // Exactly two opens: the wrap to entry 0 did not open the first file a third time.
        QCOMPARE(openedFiles(), paths);
    }

    void playSwitchWithoutLoopStopsAtTheEnd()
    {
        const QList<QByteArray> paths = files(2);
        f.mci->setLength(1000);
        CloseCounter closes;
        f.form->installEventFilter(&closes);
        startWithPlaySwitch(paths, false);
        // Two ticks for each of the two movies, enough to run through the whole list.
        f.tick(4);
        QCOMPARE(closes.closes, 0);
        QVERIFY(f.form->isVisible());
        QCOMPARE(f.player->State(), psClosed);
        // The end of the list uses the switch up even without closing, so a later Play is not
        // affected by it.
        QVERIFY(!f.player->CloseAtEnd());
    }

    // The walk past a missing entry is no command of the user's: "/play"
    // stays, and a missing last entry still ends a looped list.
    void playSwitchSurvivesMissingEntries_data()
    {
        QTest::addColumn<bool>("firstMissing");
        QTest::newRow("missing last entry") << false;
        QTest::newRow("missing first entry") << true;
    }
    void playSwitchSurvivesMissingEntries()
    {
        QFETCH(bool, firstMissing);
        const QByteArray present = f.file("here.mpg");
        const QByteArray gone = f.missing("gone.mpg");
        // The two orders test different moments: a missing first entry is passed while starting, a
        // missing last one after the existing movie has ended.
        const QList<QByteArray> paths = firstMissing ? QList<QByteArray>{gone, present} : QList<QByteArray>{present, gone};
        f.mci->setLength(1000);
        CloseCounter closes;
        f.form->installEventFilter(&closes);
        startWithPlaySwitch(paths, true);
        QVERIFY(f.player->CloseAtEnd());
        QCOMPARE(f.player->State(), psPlaying);
        QCOMPARE(f.player->CurrentEntry(), firstMissing ? 1 : 0);

        f.tick(2);   // the end of the movie that is there
        // With the missing file last, the end of entry 0 leads to entry 1, and the walk past it
        // meets the end of the list. With it first, the existing movie is itself the last entry.
        // Both must close once.
        QCOMPARE(closes.closes, 1);
        QCOMPARE(f.player->State(), psClosed);
        // One open in total, so the looped list did not start the existing movie again.
        QCOMPARE(openedFiles(), QList<QByteArray>{present});
    }

    // Each user command clears "/play": the looped list then starts over.
    void userCommandsClearThePlaySwitch_data()
    {
        QTest::addColumn<QString>("command");
        // The row name doubles as the command string compared in the test below.
        for (const char* c : {"stop", "pause", "next", "previous", "track bar", "movie list", "video cd"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void userCommandsClearThePlaySwitch()
    {
        QFETCH(QString, command);
        const QList<QByteArray> paths = files(2);
        f.mci->setLength(1000);
        CloseCounter closes;
        f.form->installEventFilter(&closes);
        startWithPlaySwitch(paths, true);
        QVERIFY(f.player->CloseAtEnd());

        // The last branch takes whatever is not named above it, so a new row without its own
        // branch would silently run the Video CD command.
        if (command == QLatin1String("stop"))
            f.form->BitBtnStopClick();
        else if (command == QLatin1String("pause"))
            f.form->BitBtnPauseClick();
        else if (command == QLatin1String("next"))
            f.form->BitBtnSkipClick(partOf<QPushButton>(f.form, "BitBtnNext"));
        else if (command == QLatin1String("previous"))
            f.form->BitBtnSkipClick(partOf<QPushButton>(f.form, "BitBtnPrior"));
        else if (command == QLatin1String("track bar"))
            f.dragTo(1);
        else if (command == QLatin1String("movie list"))
            f.form->BitBtnOpenClick();
        else
            f.form->BitBtnVideoCDClick();
        // Lets the command finish first, as some of these start a movie again.
        f.settle();
        QVERIFY(!f.player->CloseAtEnd());

        // Play on to the end of the last movie: the list starts over instead.
        f.player->SelectMovie(1);
        f.settle();
        // Stop and Pause leave nothing playing, while after Next entry 1 already plays. Play is
        // given just where it is needed, so that it does not act on a running movie.
        if (f.player->State() != psPlaying)
            f.play();
        QCOMPARE(f.player->CurrentEntry(), 1);
        // Entry 1 is the last of two. Its end would close the window if the switch were still set;
        // now it wraps to entry 0 and plays on.
        f.tick(2);
        QCOMPARE(closes.closes, 0);
        QCOMPARE(f.player->CurrentEntry(), 0);
        QCOMPARE(f.player->State(), psPlaying);
    }
};

QTEST_MAIN(TestPlayerNavigation)
#include "test_player_navigation.moc"
