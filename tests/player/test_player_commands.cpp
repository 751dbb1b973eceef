// The player controller on the scripted device: the state switch, Play,
// Pause and Stop, the opening, the device fallback chain and the installer
// question, the status tick and the end of the selection.
#include "platform/options.h"
#include "playerfixture.h"
#include "strings/fatalmessages.h"
#include "strings/stringcontainer.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

// These tests run the main window and its player on scripted MCI devices, without a real engine or
// clock. A test gives the device a length, a size or a failure, loads movies and acts through the
// form's click handlers or SetPlayerState. Time passes through the fixture's tick, which moves the
// device on by 500 ms and then runs the status tick. The outcome is read from three places: the
// commands the device logged, the message boxes the hook recorded, and what the player and form
// show. The log keeps growing, so a test clears it just before the step it measures.
class TestPlayerCommands : public QObject {
    Q_OBJECT
    PlayerFixture f;

    // Plays the first of the given files from the start.
    void playing(const QList<QByteArray>& paths)
    {
        f.load(paths);
        f.play();
        // A failed check leaves this helper but not the test that called it, which then goes on
        // and fails at its own checks.
        QCOMPARE(f.player->State(), psPlaying);
        // The opening is dropped from the log, so in tests that start here the first OPEN found
        // later belongs to the next movie.
        f.mci->clearCommands();
        PlayerFixture::boxes().clear();
    }

private slots:
    void initTestCase()
    {
        PlayerFixture::initTestCase();
        PutBuiltInFatalMessages(StringContainer);
    }
    void init() { f.init(); }
    void cleanup() { f.cleanup(); }

    void opening_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("stop");
        QTest::addColumn<uint>("lengthMs");
        QTest::addColumn<uint>("from");
        QTest::addColumn<uint>("to");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("duration");
        // A part of a second counts as a whole one in the range: 95500 ms gives 96, while PLAY
        // still gets the exact 95500.
        QTest::newRow("whole movie") << QByteArray() << QByteArray() << 95500u << 0u << 95500u << 96 << "0:01:36";
        // The track bar counts from the selection's start, not the movie's: 60 - 10 = 50 seconds.
        QTest::newRow("selection") << QByteArray("0:00:10") << QByteArray("0:01:00") << 100000u << 10000u << 60000u
                                   << 50 << "0:00:50";
        // A stop of 10 s before a start of 60 s is dropped and the movie's length takes its place:
        // 100 - 60 = 40 seconds.
        QTest::newRow("stop before start: to the end") << QByteArray("0:01:00") << QByteArray("0:00:10") << 100000u
                                                       << 60000u << 100000u << 40 << "0:00:40";
        // The selection ends at the movie's end at the latest.
        QTest::newRow("stop beyond the end") << QByteArray("0:00:01") << QByteArray("0:01:00") << 3000u << 1000u
                                             << 3000u << 2 << "0:00:02";
    }
    void opening()
    {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, stop);
        QFETCH(uint, lengthMs);
        const QByteArray a = f.file("a.mpg");
        f.mci->setMovie(a, lengthMs, QSize(320, 240));
        f.load({a});
        f.player->Movies().SetMovieField(0, mfStart, start);
        f.player->Movies().SetMovieField(0, mfStop, stop);
        // Loading and editing the entry are kept out of the log, which has to begin with the OPEN.
        f.mci->clearCommands();

        f.play();

        // The order matters: SET chooses milliseconds before STATUS asks for the length, which is
        // answered in the current time format, and PLAY comes last because its end may depend on
        // that length. sent() leaves out WINDOW and PUT, so the placing of the picture is not
        // listed.
        QCOMPARE(f.sent(), QStringList({"OPEN", "WHERE", "SET", "STATUS", "PAUSE", "RESUME", "PLAY"}));
        const MciCommandRecord open = f.mci->commands(MCI_OPEN).value(0);
        QCOMPARE(open.flags, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT);
        QCOMPARE(open.element, a);
        QCOMPARE(f.mci->commands(MCI_SET).value(0).timeFormat, MCI_FORMAT_MILLISECONDS);
        QCOMPARE(f.mci->commands(MCI_STATUS).value(0).item, MCI_STATUS_LENGTH);
        const MciCommandRecord play = f.mci->commands(MCI_PLAY).value(0);
        // The whole flag word is compared, so PLAY asks for no notification either; the end of the
        // selection is found by the status tick.
        QCOMPARE(play.flags, MCI_FROM | MCI_TO);
        QTEST(play.from, "from");
        QTEST(play.to, "to");

        QCOMPARE(f.player->State(), psPlaying);
        QVERIFY(f.player->PlayingDevice() != 0);
        QCOMPARE(f.mci->mode(f.player->PlayingDevice()), MCI_MODE_PLAY);
        QCOMPARE(f.player->VideoSize().width(), 320);
        QCOMPARE(f.player->VideoSize().height(), 240);
        QTEST(f.player->TrackBar().maximum, "maximum");
        QCOMPARE(partOf<QStackedWidget>(f.form, "PageControl")->currentWidget(), partOf<QWidget>(f.form, "TabSheetMovie"));
        // The picture goes on the Movie page's surface.
        QCOMPARE(f.mci->window(f.player->PlayingDevice()), partOf<VideoSurface>(f.form, "MovieSurface"));
        QTEST(f.form->Shown().duration, "duration");
        QCOMPARE(f.form->Shown().current, QStringLiteral("0:00:00"));
        QVERIFY(f.form->Shown().pauseEnabled);
        QVERIFY(f.form->Shown().stopEnabled);
        QVERIFY(PlayerFixture::boxes().isEmpty());
        QCOMPARE(f.player->MissingCount(), 0);
    }

    // Each row reaches `from` through the commands, then switches to `to`.
    void stateTable_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("playing to paused") << int(psPlaying) << int(psPaused) << QStringList{"PAUSE"};
        QTest::newRow("paused to playing") << int(psPaused) << int(psPlaying) << QStringList{"RESUME"};
        // RESUME would go on from where the device was paused, so a moved thumb needs a new PLAY
        // with its own start.
        QTest::newRow("positioned to playing") << int(psPositioned) << int(psPlaying) << QStringList{"PLAY"};
        QTest::newRow("playing to closed") << int(psPlaying) << int(psClosed) << QStringList{"CLOSE"};
        QTest::newRow("paused to closed") << int(psPaused) << int(psClosed) << QStringList{"CLOSE"};
        // The device is already paused, so this switch changes the player's state alone.
        QTest::newRow("paused to positioned") << int(psPaused) << int(psPositioned) << QStringList{};
        QTest::newRow("positioned to paused") << int(psPositioned) << int(psPaused) << QStringList{"PAUSE"};
        QTest::newRow("same state sends nothing") << int(psPlaying) << int(psPlaying) << QStringList{};
        QTest::newRow("closed to closed: no device") << int(psClosed) << int(psClosed) << QStringList{};
    }
    void stateTable()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, commands);
        const QByteArray a = f.file("a.mpg");
        f.mci->setMovie(a, 60000, QSize(352, 288));
        f.load({a});
        f.player->Movies().SetMovieField(0, mfStart, "0:00:13");
        if (from != psClosed) {
            f.play();
            // psPositioned is reached by way of psPaused, so both states take this step and the
            // next one adds the second switch for psPositioned alone.
            if (from != psPlaying)
                f.player->SetPlayerState(psPaused);
            if (from == psPositioned)
                f.player->SetPlayerState(psPositioned);
        }
        // With the selection starting at 13 s, a thumb at 7 stands for 13 + 7 = 20 s, the 20000 ms
        // expected of PLAY below.
        partOf<QSlider>(f.form, "TrackBar")->setValue(7);
        f.mci->clearCommands();
        // A text no refresh would write, so that its disappearance proves a refresh even in the
        // rows where the state stays the same.
        partOf<QLabel>(f.form, "LabelDuration")->setText(QStringLiteral("stale"));

        f.player->SetPlayerState(TPlayerState(to));

        QCOMPARE(f.sent(), commands);
        QCOMPARE(int(f.player->State()), to);
        if (from == psPositioned && to == psPlaying) {
            // From the track bar's second after the rounded selection start, to the stop.
            const MciCommandRecord play = f.mci->commands(MCI_PLAY).value(0);
            QCOMPARE(play.from, 20000u);
            QCOMPARE(play.to, 60000u);
        }
        if (to == psClosed) {
            QCOMPARE(f.player->PlayingDevice(), 0u);
            QCOMPARE(f.player->TrackBar().maximum, 0);
            QCOMPARE(f.player->TrackBar().position, 0);
            QCOMPARE(f.player->VideoSize().width(), 0);
            QCOMPARE(f.player->VideoSize().height(), 0);
            // Asked of the device as well, because the player could forget its device number
            // without having sent the CLOSE.
            QCOMPARE(f.mci->openDevices(), 0);
        }
        // The refresh runs whatever changed.
        QVERIFY(f.form->Shown().duration != QLatin1String("stale"));
    }

    void pauseResumeStop()
    {
        const QByteArray a = f.file("a.mpg");
        playing({a});
        // Set by hand before each command, so that the check after it shows whether that command
        // cleared the flag.
        f.player->SetCloseAtEnd(true);
        f.form->BitBtnPauseClick();
        QCOMPARE(f.sent(), QStringList{"PAUSE"});
        QCOMPARE(f.player->State(), psPaused);
        QVERIFY(!f.player->CloseAtEnd());

        // Pause in any other state only clears the flag.
        f.player->SetCloseAtEnd(true);
        f.form->BitBtnPauseClick();
        // The log is not cleared between the steps of this test, so each list holds the whole
        // history; an unchanged list means that the second click sent nothing.
        QCOMPARE(f.sent(), QStringList{"PAUSE"});
        QVERIFY(!f.player->CloseAtEnd());

        // Play on a paused movie resumes it instead of opening it again, so no OPEN or PLAY
        // appears.
        f.play();
        // Resuming puts the picture where Full says, pausing around the move.
        QCOMPARE(f.sent(), QStringList({"PAUSE", "RESUME", "PAUSE", "RESUME"}));
        QCOMPARE(f.player->State(), psPlaying);

        // Marked as played beforehand, so that the check after Stop can see the mark being taken
        // away.
        f.player->Movies().SetPlayed(0, true);
        f.player->SetCloseAtEnd(true);
        f.form->BitBtnStopClick();
        QCOMPARE(f.sent(), QStringList({"PAUSE", "RESUME", "PAUSE", "RESUME", "CLOSE"}));
        QCOMPARE(f.player->State(), psClosed);
        QCOMPARE(partOf<QStackedWidget>(f.form, "PageControl")->currentWidget(), partOf<QWidget>(f.form, "TabSheetPreview"));
        QVERIFY(!f.player->Movies().IsPlayed(0));
        QVERIFY(!f.player->CloseAtEnd());
        QVERIFY(f.form->Shown().duration.isEmpty());
        QVERIFY(f.form->Shown().current.isEmpty());
        QVERIFY(f.form->Shown().playEnabled);
    }

    void playWhilePlayingStopsAndOpensAnew()
    {
        const QByteArray a = f.file("a.mpg");
        playing({a});
        const MCIDEVICEID first = f.player->PlayingDevice();
        f.player->SetCloseAtEnd(true);
        f.play();
        // CLOSE comes before OPEN, so the old and the new device are not open at the same time.
        QCOMPARE(f.sent(), QStringList({"CLOSE", "OPEN", "WHERE", "SET", "STATUS", "PAUSE", "RESUME", "PLAY"}));
        // A new number shows that the device was opened afresh and not just started again from the
        // beginning.
        QVERIFY(f.player->PlayingDevice() != first);
        QCOMPARE(f.mci->openDevices(), 1);
        QVERIFY(!f.player->CloseAtEnd());   // it was the Stop command
    }

    void failedWhereClosesTheDevice()
    {
        const QByteArray a = f.file("a.mpg");
        f.load({a});
        f.mci->failNext(MCI_WHERE, MCIERR_DRIVER_INTERNAL);
        f.play();
        // A failed WHERE ends the opening at once: neither SET nor PLAY follows, and the device
        // just opened is closed again.
        QCOMPARE(f.sent(), QStringList({"OPEN", "WHERE", "CLOSE"}));
        QCOMPARE(f.player->State(), psClosed);
        QCOMPARE(f.player->PlayingDevice(), 0u);
        QCOMPARE(f.mci->openDevices(), 0);
        QCOMPARE(f.boxTexts(), QStringList{"The playback engine failed."});
        // The error that stopped the opening is kept; the CLOSE sent after it does not replace it.
        QCOMPARE(f.player->LastMCIError(), MCIERR_DRIVER_INTERNAL);
    }

    void otherErrorsAreShownAndPlayGoesOn()
    {
        const QByteArray a = f.file("a.mpg");
        f.load({a});
        // Unlike a failed WHERE, a refused time format is shown in a box and the opening runs on
        // to its PLAY.
        f.mci->failNext(MCI_SET, MCIERR_BAD_TIME_FORMAT);
        f.play();
        QCOMPARE(f.boxTexts(), QStringList{"The device does not support this time format."});
        QCOMPARE(f.player->State(), psPlaying);
        QCOMPARE(f.mci->commands(MCI_PLAY).size(), 1);

        PlayerFixture::boxes().clear();
        f.mci->failNext(MCI_PAUSE, MCIERR_DEVICE_TIMEOUT);
        f.form->BitBtnPauseClick();
        QCOMPARE(f.boxTexts(), QStringList{"The device did not answer in time."});
        // The player takes the new state although the device reported an error for the PAUSE.
        QCOMPARE(f.player->State(), psPaused);
    }

    void reportMCIError_data()
    {
        QTest::addColumn<uint>("error");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("success shows nothing") << 0u << QStringList{};
        QTest::newRow("prefix removed") << uint(MCIERR_FILE_NOT_FOUND) << QStringList{"The file was not found."};
    }
    void reportMCIError()
    {
        QFETCH(uint, error);
        f.player->ReportMCIError(error);
        QTEST(f.boxTexts(), "texts");
        // The last error is stored for success too, so a 0 wipes out an earlier failure.
        QCOMPARE(f.player->LastMCIError(), MCIERROR(error));
    }

    void fallbackToActiveMovieSticks()
    {
        // Registers a scripted device under a built-in type's name; the fixture's cleanup puts the
        // built-in types back.
        ScriptedMci activeMovie("ActiveMovie");
        const QByteArray a = f.file("a.mpg");
        f.load({a});
        f.player->SetDeviceType("NoSuchDevice");
        f.play();
        QCOMPARE(f.player->State(), psPlaying);
        // The type that took the movie replaces the chosen one.
        QCOMPARE(f.player->DeviceType(), QByteArray("ActiveMovie"));
        QCOMPARE(activeMovie.openDevices(), 1);
        QVERIFY(PlayerFixture::boxes().isEmpty());   // failures before a success are not shown
        // The full list of devices is asked for only after the fixed fallbacks have failed, and
        // here the first of them took the movie.
        QVERIFY(!f.player->DevicesListed());

        f.form->BitBtnStopClick();
        f.play();
        QCOMPARE(f.player->DeviceType(), QByteArray("ActiveMovie"));
        // One OPEN for each Play: the second goes straight to the type that was kept.
        QCOMPARE(activeMovie.commands(MCI_OPEN).size(), 2);
    }

    void fallbackToMpegVideo()
    {
        ScriptedMci activeMovie("ActiveMovie");
        ScriptedMci mpegVideo("MPEGVideo");
        activeMovie.setDefaultOpenResult(MCIERR_INVALID_FILE);
        f.mci->setDefaultOpenResult(MCIERR_INVALID_FILE);
        const QByteArray a = f.file("a.mpg");
        f.load({a});
        f.play();
        QCOMPARE(f.player->DeviceType(), QByteArray("MPEGVideo"));
        // One attempt each: the chosen type refuses, then ActiveMovie, then MPEGVideo takes the
        // movie. ActiveMovie has been asked although MPEGVideo would have accepted, which shows
        // that it comes first.
        QCOMPARE(f.mci->commands(MCI_OPEN).size(), 1);
        QCOMPARE(activeMovie.commands(MCI_OPEN).size(), 1);
        QCOMPARE(mpegVideo.openDevices(), 1);
        QCOMPARE(f.player->State(), psPlaying);
    }

    void fallbackToListedDevices()
    {
        ScriptedMci activeMovie("ActiveMovie");
        ScriptedMci mpegVideo("MPEGVideo");
        ScriptedMci other("Other");
        ScriptedMci noVideo("NoVideo");
        // This device reports no picture, so the listing must ask it and then leave it out of the
        // menu.
        noVideo.setCapabilities(false, true);
        other.setProduct("Other Player");
        // The chosen type and both fixed fallbacks refuse the file, which leaves a type known only
        // from the listing to play it.
        for (ScriptedMci* failing : {&activeMovie, &mpegVideo, f.mci.get()})
            failing->setDefaultOpenResult(MCIERR_INVALID_FILE);
        const QByteArray a = f.file("a.mpg");
        f.load({a});
        f.play();

        QVERIFY(f.player->DevicesListed());
        // Built-in order first (MPEGVideo, ActiveMovie replaced in place), then the added types.
        QCOMPARE(f.deviceNames(), QList<QByteArray>({"MPEGVideo", "ActiveMovie", "Scripted", "Other"}));
        QCOMPARE(f.player->DeviceType(), QByteArray("Other"));
        QCOMPARE(other.openDevices(), 1);
        QCOMPARE(f.player->State(), psPlaying);
        // Menu items are numbered by place in the list: Other is the fourth name, so item 3
        // carries the mark and item 4 has no device and stays hidden.
        QVERIFY(partOf<QAction>(f.form, qPrintable(QStringLiteral("MenuItemDevice%1").arg(3)))->isChecked());
        QVERIFY(partOf<QAction>(f.form, qPrintable(QStringLiteral("MenuItemDevice%1").arg(3)))->isVisible());
        // The menu shows the product name the device reports, while the player keeps the type
        // name.
        QCOMPARE(partOf<QAction>(f.form, qPrintable(QStringLiteral("MenuItemDevice%1").arg(3)))->text(), QStringLiteral("Other Player"));
        QVERIFY(!partOf<QAction>(f.form, qPrintable(QStringLiteral("MenuItemDevice%1").arg(4)))->isVisible());
        // The listing opened each type without a file and closed it again.
        QCOMPARE(noVideo.openDevices(), 0);
        QCOMPARE(noVideo.commands(MCI_CLOSE).size(), 1);
        QVERIFY(PlayerFixture::boxes().isEmpty());
        QCOMPARE(PlayerFixture::terminations(), 0);
    }

    void everyDeviceFailsShowsTheLastErrorOnce()
    {
        ScriptedMci activeMovie("ActiveMovie");
        ScriptedMci mpegVideo("MPEGVideo");
        activeMovie.setDefaultOpenResult(MCIERR_INVALID_FILE);
        mpegVideo.setDefaultOpenResult(MCIERR_INVALID_FILE);
        // An error unlike that of the other two, so that the text in the box tells whose refusal
        // was reported.
        f.mci->setDefaultOpenResult(MCIERR_FILE_READ);
        const QByteArray a = f.file("a.mpg");
        f.load({a});
        f.play();
        // Listed: MPEGVideo, ActiveMovie, Scripted; the last one tried names the error.
        QCOMPARE(f.player->DeviceType(), QByteArray("Scripted"));
        QCOMPARE(f.boxTexts(), QStringList{"The file could not be read."});
        QCOMPARE(f.player->State(), psClosed);
        QCOMPARE(f.player->PlayingDevice(), 0u);
        // ActiveMovie and MPEGVideo are registered here, so a file nobody can read leads neither
        // to the installer question nor to the end of the program.
        QCOMPARE(PlayerFixture::terminations(), 0);
    }

    void installerQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("installer");
        QTest::addColumn<QStringList>("texts");
        const QString question = QStringLiteral("Active Movie driver is not installed. Do you want to install it?");
        const QString failed = QStringLiteral("Can not find/execute Active Movie installer.");
        // The program ends after No as well: each row expects one termination, and the answers
        // differ only in what happens before it.
        QTest::newRow("no") << int(MessageBox::No) << QByteArray("true")
                            << QStringList{"The file could not be read.", question};
        // An empty command line cannot be started, which adds a third box after the question.
        QTest::newRow("yes, installer missing") << int(MessageBox::Yes) << QByteArray()
                                                << QStringList{"The file could not be read.", question, failed};
        // The command "true" starts and exits at once with no other effect, so it can stand for an
        // installer that was found.
        QTest::newRow("yes, installer started") << int(MessageBox::Yes) << QByteArray("true")
                                                << QStringList{"The file could not be read.", question};
    }
    void installerQuestion()
    {
        QFETCH(int, answer);
        QFETCH(QByteArray, installer);
        QTemporaryDir options;
        const QByteArray ini = QFile::encodeName(options.path()) + "/merlodisc.ini";
        QFile file(QFile::decodeName(ini));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[AMovie Setup]\nCmdLine=" + installer + "\n");
        // Closed before the options are pointed at it, so that the text is on disk when the player
        // reads it.
        file.close();
        SetOptionsFileName(ini);
        // With both types gone, no device for ActiveMovie is left to find and the failure leads on
        // to the question.
        unregisterMciDeviceType("ActiveMovie");
        unregisterMciDeviceType("MPEGVideo");
        f.mci->setDefaultOpenResult(MCIERR_FILE_READ);
        PlayerFixture::answer() = MessageBox::Answer(answer);
        const QByteArray a = f.file("a.mpg");
        f.load({a});

        f.play();
        // Put back before the first check, because a failing check leaves the function and later
        // tests would keep the name of a file in a deleted folder.
        SetOptionsFileName(QByteArray());

        QTEST(f.boxTexts(), "texts");
        QCOMPARE(PlayerFixture::boxes().value(1).kind, MessageBox::Question);
        // The fixture's hook counts the termination, so the test process itself goes on.
        QCOMPARE(PlayerFixture::terminations(), 1);
        QCOMPARE(f.deviceNames(), QList<QByteArray>{"Scripted"});
    }

    void tickMovesTrackBarAndLabels_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("positionSec");
        QTest::addColumn<int>("thumb");
        QTest::addColumn<QString>("current");
        // A position is shown as the second under way, whole seconds plus one: 500 ms gives 0 + 1
        // = 1.
        QTest::newRow("first tick from 0 shows one second") << QByteArray() << 1 << 1 << 1 << "0:00:01";
        // 3 * 500 = 1500 ms lies in the second second, so 2 is shown.
        QTest::newRow("three ticks") << QByteArray() << 3 << 2 << 2 << "0:00:02";
        // PositionSec counts from the movie's start and the thumb from the selection's: 10500 ms
        // gives 11, and 11 - 10 = 1.
        QTest::newRow("selection from 10 s") << QByteArray("0:00:10") << 1 << 11 << 1 << "0:00:01";
    }
    void tickMovesTrackBarAndLabels()
    {
        QFETCH(QByteArray, start);
        QFETCH(int, ticks);
        const QByteArray a = f.file("a.mpg");
        f.mci->setMovie(a, 60000, QSize(352, 288));
        f.load({a});
        f.player->Movies().SetMovieField(0, mfStart, start);
        f.play();
        f.player->SetCloseAtEnd(true);
        f.tick(ticks);
        QTEST(f.player->PositionSec(), "positionSec");
        QTEST(f.player->TrackBar().position, "thumb");
        QTEST(f.form->Shown().current, "current");
        QVERIFY(f.player->CloseAtEnd());   // the program's moves are not the user's
        QCOMPARE(f.player->StateBeforeSeek(), psClosed);
    }

    void tickDoesNothingUnlessPlaying()
    {
        const QByteArray a = f.file("a.mpg");
        playing({a});
        f.form->BitBtnPauseClick();
        f.mci->clearCommands();
        // The device's clock moves on, but the player must not even ask for the position while
        // paused, nor later once closed.
        f.tick(3);
        QVERIFY(f.sent().isEmpty());
        f.form->BitBtnStopClick();
        f.mci->clearCommands();
        f.tick(3);
        QVERIFY(f.sent().isEmpty());
    }

    void failedPositionQueryIsShownOnce()
    {
        const QByteArray a = f.file("a.mpg");
        playing({a});
        f.tick(1);
        // Every later query fails, not just one, so the tick run from inside the box would fail as
        // well.
        f.mci->failAlways(MCI_STATUS, MCIERR_DEVICE_TIMEOUT);
        // Ticks keep coming while the box is open; they must not stack boxes.
        PlayerFixture::whileBoxOpen() = [this] { f.player->ActiveMovieTimer(); };
        // The hook runs a tick each time a box opens, so without a guard in the player each
        // failure would open another box inside the last.
        f.tick(1);
        QCOMPARE(f.boxTexts(), QStringList{"The device did not answer in time."});
        QCOMPARE(f.player->TrackBar().position, 1);   // left where the last good tick put it
        // A failed query is not taken for the end of the movie, so the player neither stops nor
        // moves on.
        QCOMPARE(f.player->State(), psPlaying);
    }

    void endBringsTheNextMovie()
    {
        const QByteArray a = f.file("a.mpg");
        const QByteArray b = f.file("b.mpg");
        f.mci->setLength(1000);
        playing({a, b});
        f.tick(1);
        QCOMPARE(f.player->CurrentEntry(), 0);
        f.tick(1);   // position 1000 reaches the stop
        QCOMPARE(f.player->CurrentEntry(), 1);
        QCOMPARE(f.player->State(), psPlaying);
        // The first two STATUS are the positions asked by the two ticks; the one after SET asks
        // for the length of the next movie. The finished device is closed before the next one is
        // opened.
        QCOMPARE(f.sent(), QStringList({"STATUS", "STATUS", "CLOSE", "OPEN", "WHERE", "SET", "STATUS", "PAUSE", "RESUME", "PLAY"}));
        QCOMPARE(f.mci->commands(MCI_OPEN).value(0).element, b);
    }

    // A device stops at the movie's end whatever the link's stop says: the
    // list moves on from there.
    void selectionBeyondTheEndMovesOn_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("stop beyond the end") << QByteArray("0:00:01");
        QTest::newRow("start beyond the end too") << QByteArray("0:00:09");
    }
    void selectionBeyondTheEndMovesOn()
    {
        QFETCH(QByteArray, start);
        const QByteArray a = f.file("a.mpg");
        const QByteArray b = f.file("b.mpg");
        f.mci->setLength(3000);
        // The position stays at 3000 however long the clock runs, so a stop at 60 s taken from the
        // entry could not be reached.
        f.mci->setStallAt(3000);
        f.load({a, b});
        f.player->Movies().SetMovieField(0, mfStart, start);
        f.player->Movies().SetMovieField(0, mfStop, "0:01:00");
        f.play();
        // The start beyond the end must not bring up a box either.
        QVERIFY(PlayerFixture::boxes().isEmpty());
        // From 1 s the end at 3 s takes four ticks of 500 ms; the limit of eight makes a list that
        // hangs fail instead of looping on.
        for (int i = 0; i < 8 && f.player->CurrentEntry() == 0; ++i)
            f.tick(1);
        QCOMPARE(f.player->CurrentEntry(), 1);
        QCOMPARE(f.player->State(), psPlaying);
        // This test did not clear the log, so OPEN number 0 is the first movie's and number 1 the
        // next one's.
        QCOMPARE(f.mci->commands(MCI_OPEN).value(1).element, b);
    }

    // A device that cannot tell the movie's length (it answers 0) plays to
    // where its file ends: the movie plays to there, the track bar's range
    // grows with the place played, and the list moves on once the device
    // has stopped by itself (the file ends at 4.5 s, 500 ms per tick).
    void unknownLengthPlaysToTheDevicesStop_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("stop");
        QTest::addColumn<uint>("flags");      // of the MCI_PLAY
        QTest::addColumn<uint>("from");
        QTest::addColumn<int>("ticks");       // until the next movie plays
        QTest::addColumn<int>("thumb");       // the tick before
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("duration");
        // With no length and no stop, PLAY carries no MCI_TO. After eight ticks 4000 ms shows as
        // second 5 and the range has grown to the same 5; the ninth reaches 4500 ms, where the
        // device stops.
        QTest::newRow("whole movie") << QByteArray() << QByteArray() << uint(MCI_FROM) << 0u << 9 << 5 << 5
                                     << "0:00:05";
        // Five ticks lead from 2000 to 4500 ms. After four, the place is second 5 of the movie,
        // and 5 - 2 = 3 of the selection.
        QTest::newRow("from a start") << QByteArray("0:00:02") << QByteArray() << uint(MCI_FROM) << 2000u << 5 << 3
                                      << 3 << "0:00:03";
        // A stop before the start is dropped here too, but with no length to take its place PLAY
        // gets no end at all.
        QTest::newRow("stop before start: to the end") << QByteArray("0:00:03") << QByteArray("0:00:01")
                                                       << uint(MCI_FROM) << 3000u << 3 << 2 << 2 << "0:00:02";
        // A usable stop is passed on and fixes the range at 60 - 1 = 59 from the start, yet the
        // list moves on at 4500 ms, where the device stops by itself.
        QTest::newRow("stop beyond the file's end") << QByteArray("0:00:01") << QByteArray("0:01:00")
                                                    << uint(MCI_FROM | MCI_TO) << 1000u << 7 << 4 << 59 << "0:00:59";
        // Here the stop comes first: 1000 + 4 * 500 = 3000 ms, well before the file's end at 4500.
        QTest::newRow("stop inside the file") << QByteArray("0:00:01") << QByteArray("0:00:03")
                                              << uint(MCI_FROM | MCI_TO) << 1000u << 4 << 2 << 2 << "0:00:02";
    }
    void unknownLengthPlaysToTheDevicesStop()
    {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, stop);
        QFETCH(int, ticks);
        const QByteArray a = f.file("a.mpg");
        const QByteArray b = f.file("b.mpg");
        f.mci->setUnknownLength(4500);
        f.load({a, b});
        f.player->Movies().SetMovieField(0, mfStart, start);
        f.player->Movies().SetMovieField(0, mfStop, stop);
        f.play();
        QCOMPARE(f.player->State(), psPlaying);
        const MciCommandRecord play = f.mci->commands(MCI_PLAY).value(0);
        QTEST(play.flags, "flags");
        QTEST(play.from, "from");

        // One tick short of the end, where the first movie must still be playing; the last tick
        // alone brings the change.
        f.tick(ticks - 1);
        QCOMPARE(f.player->CurrentEntry(), 0);
        QCOMPARE(f.player->State(), psPlaying);
        QTEST(f.player->TrackBar().position, "thumb");
        QTEST(f.player->TrackBar().maximum, "maximum");
        QTEST(f.form->Shown().duration, "duration");
        f.tick(1);
        QCOMPARE(f.player->CurrentEntry(), 1);
        QCOMPARE(f.player->State(), psPlaying);
        QCOMPARE(f.mci->commands(MCI_OPEN).value(1).element, b);
        QVERIFY(PlayerFixture::boxes().isEmpty());
    }

    void unknownLengthOfTheLastMovieStops()
    {
        const QByteArray a = f.file("a.mpg");
        f.mci->setUnknownLength(1200);
        playing({a});
        // 1000 ms is still short of the file's end at 1200 and shows as second 2, to which the
        // range has grown. The third tick runs past the end, and with no further entry the player
        // closes.
        f.tick(2);
        QCOMPARE(f.player->State(), psPlaying);
        QCOMPARE(f.player->TrackBar().maximum, 2);
        f.tick(1);
        QCOMPARE(f.player->State(), psClosed);
        QCOMPARE(f.player->PlayingDevice(), 0u);
        QCOMPARE(f.player->TrackBar().maximum, 0);
    }

    void endOfTheLastMovieStops()
    {
        const QByteArray a = f.file("a.mpg");
        f.mci->setLength(1000);
        playing({a});
        // Full screen is switched on so that the end of the list can be seen to switch it off and
        // bring back the preview page.
        partOf<QCheckBox>(f.form, "CheckBoxFullScreen")->setChecked(true);
        f.tick(2);
        QCOMPARE(f.player->State(), psClosed);
        QCOMPARE(f.player->PlayingDevice(), 0u);
        QVERIFY(!partOf<QCheckBox>(f.form, "CheckBoxFullScreen")->isChecked());
        QCOMPARE(partOf<QStackedWidget>(f.form, "PageControl")->currentWidget(), partOf<QWidget>(f.form, "TabSheetPreview"));
    }

    void standstill_data()
    {
        QTest::addColumn<uint>("stallAt");
        QTest::addColumn<bool>("ends");
        // Length 10 s: the last 2% lies beyond 9 800 ms.
        QTest::newRow("inside the last 2%") << 9850u << true;
        // At half the movie a standstill may be a device that is slow to deliver, so it must not
        // end the movie.
        QTest::newRow("earlier in the movie") << 5000u << false;
    }
    void standstill()
    {
        QFETCH(uint, stallAt);
        const QByteArray a = f.file("a.mpg");
        f.mci->setLength(10000);
        f.mci->setStallAt(stallAt);
        playing({a});
        // 40 ticks are 20 s, twice the movie's length. The stall at 9850 is reached on the 20th
        // tick and the one at 5000 on the 10th, so both leave at least 20 ticks in which the
        // position does not change.
        f.tick(40);
        QTEST(f.player->State() == psClosed, "ends");
    }

    void updateDevicesWhilePlayingPausesAndResumes()
    {
        const QByteArray a = f.file("a.mpg");
        playing({a});
        // Another letter case than the registered name, to show that the two are matched without
        // regard to case.
        f.player->SetDeviceType("scripted");
        partOf<QAction>(f.form, "MenuItemUpdateDevice")->trigger();
        // The movie is paused before the listing opens the type a second time without a file, and
        // resumed after that second device is closed. Only this type's commands are in the log,
        // because the other types do not write to it.
        QCOMPARE(f.sent(), QStringList({"PAUSE", "OPEN", "GETDEVCAPS", "GETDEVCAPS", "INFO", "CLOSE", "RESUME"}));
        QCOMPARE(f.player->State(), psPlaying);
        // The stored letter case stays; the matching item is marked.
        QCOMPARE(f.player->DeviceType(), QByteArray("scripted"));
        // indexOf does regard case, so the item is looked up by the registered spelling, not by
        // the stored one.
        const int i = int(f.deviceNames().indexOf("Scripted"));
        QVERIFY(i >= 0);
        QVERIFY(partOf<QAction>(f.form, qPrintable(QStringLiteral("MenuItemDevice%1").arg(i)))->isChecked());
        QVERIFY(!f.deviceNames().contains("WaveAudio"));
    }
};

QTEST_MAIN(TestPlayerCommands)
#include "test_player_commands.moc"
