// The track bar: its range and page per movie, the user's moves with mouse
// and keys becoming a seek or a new play, and the time labels.
#include "playerfixture.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

class TestPlayerSeeking : public QObject {
    Q_OBJECT
    PlayerFixture f;

    // Plays one movie of lengthMs (or the first of two) with a selection
    // starting at 12 s, so that the track bar counts from second 12.
    void playing(std::uint32_t lengthMs, bool twoMovies = false)
    {
        f.mci->setLength(lengthMs);
        QList<QByteArray> files{f.file("a.mpg")};
        if (twoMovies)
            files << f.file("b.mpg");
        f.load(files);
        f.player->Movies().SetMovieField(0, mfStart, "0:00:12");
        f.play();
        QCOMPARE(f.player->State(), psPlaying);
        QCOMPARE(f.player->Selection().startMs / 1000, 12);
        f.mci->clearCommands();
    }

private slots:
    void initTestCase() { PlayerFixture::initTestCase(); }
    void init() { f.init(); }
    void cleanup() { f.cleanup(); }

    void rangeAndPagePerMovie_data()
    {
        QTest::addColumn<uint>("seconds");
        QTest::addColumn<int>("page");
        QTest::newRow("60") << 60u << 10;
        QTest::newRow("61") << 61u << 60;
        QTest::newRow("3600") << 3600u << 60;
        QTest::newRow("3601") << 3601u << 600;
        QTest::newRow("36000") << 36000u << 600;
        QTest::newRow("36001") << 36001u << 6000;
    }
    void rangeAndPagePerMovie()
    {
        QFETCH(uint, seconds);
        f.mci->setLength(seconds * 1000);
        f.load({f.file("a.mpg")});
        f.play();
        QCOMPARE(f.player->TrackBar().minimum, 0);
        QCOMPARE(f.player->TrackBar().maximum, int(seconds));
        QTEST(f.player->TrackBar().pageStep, "page");
        QCOMPARE(partOf<QSlider>(f.form, "TrackBar")->singleStep(), 1);
    }

    void dragWhilePlaying()
    {
        playing(100000);
        f.tick(4);
        f.player->SetCloseAtEnd(true);
        f.form->TrackBarMouseDown();
        partOf<QSlider>(f.form, "TrackBar")->setSliderPosition(30);
        QCOMPARE(f.player->StateBeforeSeek(), psPlaying);
        QVERIFY(!f.player->CloseAtEnd());
        QCOMPARE(f.form->Shown().current, QStringLiteral("0:00:30"));

        // Playback goes on meanwhile; the thumb stays where it is held.
        f.tick(2);
        QCOMPARE(f.player->TrackBar().position, 30);
        QCOMPARE(f.form->Shown().current, QStringLiteral("0:00:30"));
        QCOMPARE(f.mci->position(f.player->PlayingDevice()), 15000u);

        f.mci->clearCommands();
        f.form->TrackBarMouseUp();
        QCOMPARE(f.sent(), QStringList({"PAUSE", "PLAY"}));
        const MciCommandRecord play = f.mci->commands(MCI_PLAY).value(0);
        QCOMPARE(play.from, 42000u);
        QCOMPARE(play.to, 100000u);
        QCOMPARE(f.player->State(), psPlaying);
        QCOMPARE(f.player->StateBeforeSeek(), psClosed);
        QVERIFY(!f.player->TrackDragging());
        QVERIFY(f.form->Shown().pauseEnabled);

        // From the new place the thumb follows the movie again.
        f.tick(1);
        QCOMPARE(f.player->TrackBar().position, 31);
    }

    void seekWhilePausedThenPlay()
    {
        playing(100000);
        f.form->BitBtnPauseClick();
        f.mci->clearCommands();
        f.dragTo(20);
        QCOMPARE(f.sent(), QStringList{"SEEK"});
        QCOMPARE(f.mci->commands(MCI_SEEK).value(0).to, 32000u);
        QCOMPARE(f.player->State(), psPositioned);

        // A second move from the positioned state seeks again.
        f.dragTo(25);
        QCOMPARE(f.mci->commands(MCI_SEEK).value(1).to, 37000u);
        QCOMPARE(f.player->State(), psPositioned);

        f.mci->clearCommands();
        f.play();
        QCOMPARE(f.sent(), QStringList({"PLAY", "PAUSE", "RESUME"}));   // then the picture goes where Full says
        const MciCommandRecord play = f.mci->commands(MCI_PLAY).value(0);
        QCOMPARE(play.from, 37000u);
        QCOMPARE(play.to, 100000u);
        QCOMPARE(f.player->State(), psPlaying);
    }

    void pausedAtTheLastSecondStandsAtTheStop()
    {
        // 72.6 s: the track bar's last second (73) lies past the movie's end;
        // the seek and the play after it go no further than the stop.
        playing(72600);
        f.form->BitBtnPauseClick();
        f.mci->clearCommands();
        f.dragTo(f.player->TrackBar().maximum);
        QCOMPARE(f.mci->commands(MCI_SEEK).value(0).to, 72600u);
        QCOMPARE(f.player->State(), psPositioned);
        f.mci->clearCommands();
        f.play();
        QCOMPARE(f.mci->commands(MCI_PLAY).value(0).from, 72600u);
        QCOMPARE(f.mci->commands(MCI_PLAY).value(0).to, 72600u);
        QVERIFY(PlayerFixture::boxes().isEmpty());
    }

    void releaseAtTheMaximum_data()
    {
        QTest::addColumn<uint>("lengthMs");
        QTest::addColumn<bool>("twoMovies");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("current");
        // 72.4 s: the stop second (72) lies before the stop, the rest plays.
        QTest::newRow("a fraction remains") << 72400u << false << QStringList{"PAUSE", "PLAY"} << int(psPlaying) << 0;
        // 72.6 s: the stop second (73) is past the stop: the selection ends.
        QTest::newRow("last movie stops") << 72600u << false << QStringList{"PAUSE", "PAUSE", "RESUME", "CLOSE"} << int(psClosed) << 0;
        QTest::newRow("next movie follows")
            << 72600u << true << QStringList{"PAUSE", "CLOSE", "OPEN", "WHERE", "SET", "STATUS", "PAUSE", "RESUME", "PLAY"}
            << int(psPlaying) << 1;
    }
    void releaseAtTheMaximum()
    {
        QFETCH(uint, lengthMs);
        QFETCH(bool, twoMovies);
        playing(lengthMs, twoMovies);
        partOf<QCheckBox>(f.form, "CheckBoxFullScreen")->setChecked(true);
        f.mci->clearCommands();
        f.dragTo(f.player->TrackBar().maximum);
        f.settle();
        QTEST(f.sent(), "commands");
        QTEST(int(f.player->State()), "state");
        QTEST(f.player->CurrentEntry(), "current");
        if (!twoMovies && lengthMs == 72400u) {
            QCOMPARE(f.mci->commands(MCI_PLAY).value(0).from, 72000u);
            QCOMPARE(f.mci->commands(MCI_PLAY).value(0).to, 72400u);
        }
        if (f.player->State() == psClosed)
            QVERIFY(!partOf<QCheckBox>(f.form, "CheckBoxFullScreen")->isChecked());
        QCOMPARE(f.player->StateBeforeSeek(), psClosed);
    }

    // With a length the device cannot tell, the track bar holds what has
    // played so far (3 s here, from the start at 12 s): a move inside it
    // plays on from there to the movie's end.
    void unknownLengthMoves_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<int>("value");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<uint>("from");
        QTest::newRow("back while playing") << false << 2 << QStringList{"PAUSE", "PLAY"} << 14000u;
        QTest::newRow("to the start while playing") << false << 0 << QStringList{"PAUSE", "PLAY"} << 12000u;
        QTest::newRow("back while paused, then Play")
            << true << 2 << QStringList{"SEEK", "PLAY", "PAUSE", "RESUME"} << 14000u;
    }
    void unknownLengthMoves()
    {
        QFETCH(bool, paused);
        QFETCH(int, value);
        f.mci->setUnknownLength(60000);
        f.load({f.file("a.mpg")});
        f.player->Movies().SetMovieField(0, mfStart, "0:00:12");
        f.play();
        f.tick(6);
        QCOMPARE(f.player->TrackBar().maximum, 4);
        QCOMPARE(f.player->TrackBar().position, 4);
        if (paused)
            f.form->BitBtnPauseClick();
        f.mci->clearCommands();
        f.dragTo(value);
        if (paused)
            f.play();
        QTEST(f.sent(), "commands");
        const MciCommandRecord play = f.mci->commands(MCI_PLAY).value(0);
        QCOMPARE(play.flags, MCI_FROM);
        QTEST(play.from, "from");
        QCOMPARE(f.player->State(), psPlaying);
        // It plays on, and the range grows again past what had played.
        f.tick(6);
        QCOMPARE(f.player->State(), psPlaying);
        QVERIFY(f.player->TrackBar().maximum >= value + 3);
        QCOMPARE(f.player->TrackBar().position, f.player->TrackBar().maximum);
    }

    void keysMoveLikeTheMouse()
    {
        playing(100000);
        f.player->SetCloseAtEnd(true);
        QTest::keyPress(partOf<QSlider>(f.form, "TrackBar"), Qt::Key_PageDown);
        QTest::keyPress(partOf<QSlider>(f.form, "TrackBar"), Qt::Key_Right);
        QVERIFY(f.player->TrackDragging());
        QCOMPARE(f.player->TrackBar().position, f.player->TrackBar().pageStep + 1);
        QVERIFY(!f.player->CloseAtEnd());
        QVERIFY(f.sent().isEmpty());   // nothing until the key is released
        QTest::keyRelease(partOf<QSlider>(f.form, "TrackBar"), Qt::Key_Right);
        QCOMPARE(f.sent(), QStringList({"PAUSE", "PLAY"}));
        QCOMPARE(f.mci->commands(MCI_PLAY).value(0).from, std::uint32_t((f.player->TrackBar().position + 12) * 1000));
        QVERIFY(!f.player->TrackDragging());
    }

    // The keys move the thumb the way the designed track bar does: Page
    // Down, Right and Down toward the end, Page Up, Left and Up toward the
    // start, on a movie without entry points.
    void keyDirections_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("steps");   // in page steps (P) or single steps
        QTest::addColumn<bool>("page");
        QTest::newRow("Page Down: a page on") << int(Qt::Key_PageDown) << 1 << true;
        QTest::newRow("Page Up: a page back") << int(Qt::Key_PageUp) << -1 << true;
        QTest::newRow("Right: a second on") << int(Qt::Key_Right) << 1 << false;
        QTest::newRow("Left: a second back") << int(Qt::Key_Left) << -1 << false;
    }
    void keyDirections()
    {
        QFETCH(int, key);
        QFETCH(int, steps);
        QFETCH(bool, page);
        playing(300000);
        f.form->BitBtnPauseClick();
        f.dragTo(150);
        QCOMPARE(f.player->TrackBar().position, 150);
        QVERIFY(f.player->EntryPoints().isEmpty());
        QSlider* bar = partOf<QSlider>(f.form, "TrackBar");
        const int step = page ? f.player->TrackBar().pageStep : 1;
        QVERIFY(step > 1 || !page);
        QTest::keyClick(bar, Qt::Key(key));
        QCOMPARE(f.player->TrackBar().position, 150 + steps * step);
        QCOMPARE(bar->value(), 150 + steps * step);
        QCOMPARE(f.player->State(), psPositioned);
    }

    void keyThatDoesNotMoveOnlyRefreshes()
    {
        playing(100000);
        f.form->BitBtnPauseClick();
        f.mci->clearCommands();
        partOf<QLabel>(f.form, "LabelDuration")->setText(QStringLiteral("stale"));
        QTest::keyPress(partOf<QSlider>(f.form, "TrackBar"), Qt::Key_Shift);
        QTest::keyRelease(partOf<QSlider>(f.form, "TrackBar"), Qt::Key_Shift);
        QVERIFY(f.sent().isEmpty());
        QCOMPARE(f.player->State(), psPaused);
        QVERIFY(!f.player->TrackDragging());
        QCOMPARE(f.form->Shown().duration, QStringLiteral("0:01:28"));
    }

    void keyMoveEndsWhenTheFocusLeaves()
    {
        playing(100000);
        f.form->BitBtnPauseClick();
        f.mci->clearCommands();
        QTest::keyPress(partOf<QSlider>(f.form, "TrackBar"), Qt::Key_Right);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(partOf<QSlider>(f.form, "TrackBar"), &out);
        QVERIFY(!f.player->TrackDragging());
        QCOMPARE(f.sent(), QStringList{"SEEK"});
        QCOMPARE(f.player->State(), psPositioned);
    }

    void mouseOnTheChannelSeeks()
    {
        playing(100000);
        f.form->BitBtnPauseClick();
        f.mci->clearCommands();
        f.form->show();
        f.player->SetDeviceType("Scripted");
        QVERIFY(QTest::qWaitForWindowExposed(f.form));
        QSlider* bar = partOf<QSlider>(f.form, "TrackBar");
        const QPoint nearEnd(bar->width() - 3, bar->height() / 2);
        QTest::mousePress(bar, Qt::LeftButton, {}, nearEnd);
        QVERIFY(f.player->TrackDragging());
        QTest::mouseRelease(bar, Qt::LeftButton, {}, nearEnd);
        QVERIFY(!f.player->TrackDragging());
        QVERIFY(bar->value() > 0);
        QCOMPARE(f.sent(), QStringList{"SEEK"});
        QCOMPARE(f.mci->commands(MCI_SEEK).value(0).to, std::uint32_t((bar->value() + 12) * 1000));
    }

    void noDeviceRecordsNothing()
    {
        f.load({f.file("a.mpg")});
        f.player->SetCloseAtEnd(true);
        f.form->TrackBarMouseDown();
        f.form->TrackBarChange();   // as a change would run it
        QCOMPARE(f.player->StateBeforeSeek(), psClosed);
        QVERIFY(!f.player->CloseAtEnd());   // any move of the track bar clears it
        f.form->TrackBarMouseUp();
        QVERIFY(!f.player->TrackDragging());
        QVERIFY(f.mci->commands().isEmpty());
        QVERIFY(f.form->Shown().current.isEmpty());
        QVERIFY(f.form->Shown().duration.isEmpty());
    }

    void closingDropsAPendingMove()
    {
        playing(100000, true);
        f.form->TrackBarMouseDown();
        partOf<QSlider>(f.form, "TrackBar")->setSliderPosition(40);
        // The movie is left for the next one before the release.
        f.form->BitBtnSkipClick(nullptr);
        f.settle();
        QCOMPARE(f.player->CurrentEntry(), 1);
        f.mci->clearCommands();
        f.form->TrackBarMouseUp();
        QVERIFY(f.sent().isEmpty());
        QCOMPARE(f.player->State(), psPlaying);
    }
};

QTEST_MAIN(TestPlayerSeeking)
#include "test_player_seeking.moc"
