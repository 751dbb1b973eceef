// The media-key service without a bus: every method through the handlers of
// the keys, run from the event loop; the properties desktop controls read,
// and bad requests.
#include "../player/playerfixture.h"
#include "desktop/mprisservice.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QtTest>

// The service's methods are called directly, as the bus would call them. Player commands such as
// Play or Seek are queued, so a test calls one, runs settle(), and then looks at the player, the
// form and the command log of the scripted device. Times on the service's side are in
// microseconds, on the device's side in milliseconds, and on the track bar in whole seconds.
class TestMpris : public QObject {
    Q_OBJECT
    PlayerFixture f;
    // Made anew in init() for each test function, from the fixture's player and form of that
    // moment.
    MprisService* mpris = nullptr;

    // Lets the event loop run the commands the service has taken, one a
    // turn, and the opens they start.
    void settle() const
    {
        // The body runs at least once, so opens already under way are finished even when no
        // command is waiting. After ten seconds the loop simply ends without failing, and the
        // caller's next comparison has to catch a command that never finished.
        const QDeadlineTimer limit(10000);
        do
            f.settle();
        while (mpris->CommandsWaiting() && !limit.hasExpired());
    }

    // Brings the player to psPlaying on the first entry and then empties the command log, so that
    // a later f.sent() shows just what the test itself caused. A failing QCOMPARE returns from
    // this helper alone: the calling test goes on, with its log not cleared.
    void playing(const QList<QByteArray>& paths)
    {
        f.load(paths);
        mpris->Play();
        settle();
        QCOMPARE(f.player->State(), psPlaying);
        f.mci->clearCommands();
    }

private slots:
    void initTestCase()
    {
        // No bus here (the fixture points it nowhere): the service must say so
        // and change nothing.
        PlayerFixture::initTestCase();
    }
    void init()
    {
        // The fixture must be set up first, since the service is built on its player and form.
        f.init();
        mpris = new MprisService(f.player, f.form);
    }
    void cleanup() { f.cleanup(); }

    void noBusNoService()
    {
        // A refused registration must leave the object usable: the Play below still reaches the
        // player, because the handlers do not depend on the bus.
        QVERIFY(!mpris->Register());
        f.load({f.file("a.mpg")});
        mpris->Play();
        settle();
        QCOMPARE(f.player->State(), psPlaying);
    }

    void commandsFollowTheButtons()
    {
        const QByteArray a = f.file("a.mpg"), b = f.file("b.mpg");
        // Nothing to play: nothing happens.
        mpris->Play();
        mpris->PlayPause();
        mpris->Next();
        settle();
        QVERIFY(f.sent().isEmpty());
        QCOMPARE(mpris->PlaybackStatus(), QStringLiteral("Stopped"));

        playing({a, b});
        QCOMPARE(mpris->PlaybackStatus(), QStringLiteral("Playing"));
        // The log was emptied in playing(), so the empty f.sent() below proves that this second
        // Play sent nothing to the device.
        mpris->Play();   // already playing
        settle();
        QVERIFY(f.sent().isEmpty());
        mpris->Pause();
        settle();
        QCOMPARE(f.player->State(), psPaused);
        QCOMPARE(mpris->PlaybackStatus(), QStringLiteral("Paused"));
        // Pause must not toggle. If this second one resumed the movie, the PlayPause after it
        // would pause again and the state below would be psPaused instead of psPlaying.
        mpris->Pause();   // already paused
        mpris->PlayPause();
        settle();
        QCOMPARE(f.player->State(), psPlaying);
        // Entry 0 is current and looping is off, so there is nothing before it. The Previous sent
        // anyway must leave the entry at 0.
        QVERIFY(!mpris->CanGoPrevious());
        mpris->Previous();   // disabled, as the button is
        settle();
        QCOMPARE(f.player->CurrentEntry(), 0);
        QVERIFY(mpris->CanGoNext());
        mpris->Next();
        settle();
        QCOMPARE(f.player->CurrentEntry(), 1);
        QCOMPARE(f.mci->commands(MCI_OPEN).last().element, b);
        QVERIFY(!mpris->CanGoNext());
        // The loop status and the form's check box are one setting. With looping on, the last of
        // the two entries has a next one again, so CanGoNext turns from false to true on the same
        // entry.
        mpris->SetLoopStatus(QStringLiteral("Playlist"));
        QVERIFY(partOf<QCheckBox>(f.form, "CheckBoxLoop")->isChecked());
        QVERIFY(mpris->CanGoNext());
        mpris->Stop();
        settle();
        QCOMPARE(f.player->State(), psClosed);
        QCOMPARE(mpris->PlaybackStatus(), QStringLiteral("Stopped"));
    }

    void modalWindowKeepsCommandsAway()
    {
        f.load({f.file("a.mpg")});
        QDialog box;
        // The timer fires inside box.exec(), so both commands arrive while the modal window is
        // open. The inner timer closes it on a later turn of the loop.
        QTimer::singleShot(0, &box, [&] {
            mpris->Play();
            mpris->PlayPause();
            // Taken while the window waits: still refused when they run.
            QTimer::singleShot(0, &box, [&] { box.accept(); });
        });
        box.exec();
        // Run after the box has closed, to show that the commands were dropped and not merely put
        // off: a late Play would open the movie and the state would no longer be psClosed.
        settle();
        QCOMPARE(f.player->State(), psClosed);
    }

    void metadataOfTheCurrentEntry()
    {
        // With an empty list the track id is the NoTrack path that MPRIS reserves for this case.
        QCOMPARE(mpris->Metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
                 QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
        // The names hold a Latin-1 byte, spaces and a number sign. The address must encode the raw
        // bytes of the file name, so 0xE9 becomes %E9 and not the UTF-8 pair %C3%A9. An unencoded
        // number sign would start a fragment and cut the cover's name short.
        const QByteArray movie = f.file("caf\xe9 film.mpg");
        const QByteArray cover = f.file("cover #1.jpg");
        f.mci->setMovie(movie, 90500, QSize(320, 240));
        f.load({movie});
        f.player->Movies().SetMovieField(0, mfTitle, "Le film");
        f.player->Movies().SetMovieField(0, mfCover, cover);
        QVariantMap m = mpris->Metadata();
        QCOMPARE(m.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Le film"));
        QCOMPARE(m.value(QStringLiteral("xesam:url")).toString(),
                 QString::fromLatin1("file://" + movie.toPercentEncoding("/")));
        QVERIFY(m.value(QStringLiteral("xesam:url")).toString().endsWith(QStringLiteral("caf%E9%20film.mpg")));
        QVERIFY(m.value(QStringLiteral("mpris:artUrl")).toString().endsWith(QStringLiteral("cover%20%231.jpg")));
        // The length is left out until the movie has been opened. After Play the 90500 ms of the
        // device appear as 90500000 microseconds.
        QVERIFY(!m.contains(QStringLiteral("mpris:length")));
        mpris->Play();
        settle();
        m = mpris->Metadata();
        QCOMPARE(m.value(QStringLiteral("mpris:length")).toLongLong(), 90500000LL);
        QCOMPARE(m.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>(), mpris->TrackId());
    }

    void seekingMovesTheTrackBar()
    {
        const QByteArray a = f.file("a.mpg");
        f.mci->setMovie(a, 100000, QSize(320, 240));
        playing({a});
        QVERIFY(mpris->CanSeek());
        // Seek is relative: from 0 it goes 30 s on, which the device gets as a play from 30000 ms.
        mpris->Seek(30 * 1000000LL);
        settle();
        QCOMPARE(f.player->TrackBar().position, 30);
        QCOMPARE(mpris->Position(), 30 * 1000000LL);
        QCOMPARE(f.mci->commands(MCI_PLAY).last().from, 30000u);
        // From 30 s this would lead to -70 s; a seek before the start ends at 0.
        mpris->Seek(-100 * 1000000LL);
        settle();
        QCOMPARE(f.player->TrackBar().position, 0);
        // SetPosition is absolute and needs the id of the current track. From 0 it goes straight
        // to 42 s, and the movie plays on.
        mpris->SetPosition(mpris->TrackId(), 42 * 1000000LL);
        settle();
        QCOMPARE(f.player->TrackBar().position, 42);
        QCOMPARE(f.player->State(), psPlaying);
    }

    void badRequestsChangeNothing()
    {
        const QByteArray a = f.file("a.mpg"), b = f.file("b.mpg");
        f.mci->setMovie(a, 100000, QSize(320, 240));
        playing({a, b});
        // Moves off the start first, so that a bad request which wrongly went to 0 would show in
        // the track bar's position.
        mpris->Seek(10 * 1000000LL);
        settle();
        f.mci->clearCommands();

        // The 5 s are well within the movie; it is the track id that makes this request invalid.
        mpris->SetPosition(QDBusObjectPath(QStringLiteral("/org/merlodisc/track/2")), 5 * 1000000LL);
        // Here the id is right and the position is out of range: first below 0, then 1000 s in a
        // movie of 100 s. Unlike a Seek past the end, this must not go on to the next movie.
        mpris->SetPosition(mpris->TrackId(), -1);
        mpris->SetPosition(mpris->TrackId(), 1000 * 1000000LL);
        // Three addresses that must not be opened: one that is not a local file, a directory, and
        // an existing file followed by a line break and a second address. An accepted one would
        // change the list, whose count is checked to be still 2.
        mpris->OpenUri(QStringLiteral("https://example.org/film.mpg"));
        mpris->OpenUri(QStringLiteral("file:///etc"));
        mpris->OpenUri(QStringLiteral("file://") + QFile::decodeName(b) + QStringLiteral("\nfile:///x"));
        mpris->SetLoopStatus(QStringLiteral("Track"));
        // NaN compares false with every number, so limiting by comparisons alone can let it
        // through.
        mpris->SetVolume(std::nan(""));
        settle();
        QVERIFY(f.sent().isEmpty());
        QCOMPARE(f.player->TrackBar().position, 10);
        QCOMPARE(f.player->Movies().MovieCount(), 2);
        QCOMPARE(f.player->State(), psPlaying);
        QVERIFY(!partOf<QCheckBox>(f.form, "CheckBoxLoop")->isChecked());

        // Stopped: nothing to seek in.
        mpris->Stop();
        settle();
        f.mci->clearCommands();
        QVERIFY(!mpris->CanSeek());
        mpris->Seek(1000000);
        // Id and position would do for a playing movie; here the closed state has to stop the
        // request.
        mpris->SetPosition(mpris->TrackId(), 0);
        settle();
        QVERIFY(f.sent().isEmpty());
    }

    void openUriPlaysALocalFile()
    {
        f.load({f.file("old.mpg")});
        const QByteArray movie = f.file("new one.mpg");
        // OpenUri replaces the list instead of adding to it: the old entry is gone, the count is
        // 1, and the file field holds the decoded name with its space.
        mpris->OpenUri(QString::fromLatin1("file://" + movie.toPercentEncoding("/")));
        settle();
        QCOMPARE(f.player->Movies().MovieCount(), 1);
        QCOMPARE(f.player->Movies().GetMovieField(0, mfFile), movie);
        QCOMPARE(f.player->State(), psPlaying);
    }

    void volumeIsKeptWithTheDevice()
    {
        // Read back without settle(), so the volume must be known as soon as the call returns.
        // Values outside 0 to 1 are limited to the nearer end: 7.0 gives 1.0 and -1.0 gives 0.0.
        mpris->SetVolume(0.25);
        QCOMPARE(mpris->Volume(), 0.25);
        mpris->SetVolume(7.0);
        QCOMPARE(mpris->Volume(), 1.0);
        mpris->SetVolume(-1.0);
        QCOMPARE(mpris->Volume(), 0.0);
    }

    // A command that ends in a message box must not hold the caller until
    // the box is closed: the call only takes it, the event loop runs it.
    void commandsRunFromTheEventLoop_data()
    {
        QTest::addColumn<QString>("call");
        // The entry selected before the call. landsOn is where the text file is expected as the
        // current entry afterwards: 1 in the loaded list, but 0 after OpenUri, which leaves a list
        // of one.
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("playFirst");
        QTest::addColumn<int>("landsOn");
        // The list: a movie, a text file named as one, another movie.
        QTest::newRow("OpenUri of a text file") << "OpenUri" << 0 << true << 0;
        QTest::newRow("Next onto a file that is no movie") << "Next" << 0 << true << 1;
        QTest::newRow("Previous onto it") << "Previous" << 2 << true << 1;
        QTest::newRow("Play of it") << "Play" << 1 << false << 1;
        QTest::newRow("PlayPause of it") << "PlayPause" << 1 << false << 1;
        // 120 s on in a movie of 60 s passes the end, which acts like Next.
        QTest::newRow("Seek past the end onto it") << "Seek" << 0 << true << 1;
        QTest::newRow("SetPosition at the end onto it") << "SetPosition" << 0 << true << 1;
    }
    void commandsRunFromTheEventLoop()
    {
        QFETCH(QString, call);
        QFETCH(int, current);
        QFETCH(bool, playFirst);
        QFETCH(int, landsOn);
        // The text file is refused by all three scripted devices, so whichever of them is asked,
        // the open fails and ends in the message box.
        ScriptedMci activeMovie("ActiveMovie");
        ScriptedMci mpegVideo("MPEGVideo");
        const QByteArray a = f.file("a.mpg"), text = f.file("read me.mpg"), b = f.file("b.mpg");
        writeTestFile(text, "Just some words.\n");
        for (ScriptedMci* device : {f.mci.get(), &activeMovie, &mpegVideo})
            device->setOpenResult(text, MCIERR_INVALID_FILE);
        f.mci->setMovie(a, 60000, QSize(320, 240));
        f.mci->setMovie(b, 60000, QSize(320, 240));
        f.load({a, text, b});
        f.player->SelectMovie(current);
        if (playFirst) {
            mpris->Play();
            settle();
            QCOMPARE(f.player->State(), psPlaying);
        }
        // Kept to compare right after the call, since the rows without playFirst do not start from
        // psPlaying.
        const TPlayerState state = f.player->State();

        if (call == "OpenUri")
            mpris->OpenUri(QString::fromLatin1("file://" + text.toPercentEncoding("/")));
        else if (call == "Next")
            mpris->Next();
        else if (call == "Previous")
            mpris->Previous();
        else if (call == "Play")
            mpris->Play();
        else if (call == "PlayPause")
            mpris->PlayPause();
        else if (call == "Seek")
            mpris->Seek(120 * 1000000LL);
        else if (call == "SetPosition")
            mpris->SetPosition(mpris->TrackId(), mpris->Metadata().value(QStringLiteral("mpris:length")).toLongLong());
        // Answered: nothing has happened yet.
        QVERIFY(PlayerFixture::boxes().isEmpty());
        // No settle() has run since the call, so entry, state and list must be as before. The
        // count of 3 would already be 1 if OpenUri had replaced the list inside the call.
        QCOMPARE(f.player->CurrentEntry(), current);
        QCOMPARE(f.player->State(), state);
        QCOMPARE(f.player->Movies().MovieCount(), 3);

        settle();
        // Exactly one box: the failed open is reported once, and the player stays closed on the
        // refused file instead of skipping to another.
        QCOMPARE(f.boxTexts().size(), 1);
        QCOMPARE(f.player->CurrentEntry(), landsOn);
        QCOMPARE(f.player->Movies().GetMovieField(landsOn, mfFile), text);
        QCOMPARE(f.player->State(), psClosed);
    }

    // Position in microseconds as the device tells it, between the track
    // bar's seconds too, and never past the length.
    void positionIsExactAndWithinTheLength_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QString>("action");
        QTest::addColumn<qlonglong>("position");
        QTest::addColumn<qlonglong>("expected");
        // In milliseconds of the whole movie, as the device counts, whereas position and expected
        // are microseconds from the start of the selection.
        QTest::addColumn<uint>("from");   // where the movie plays from next; 0: not looked at
        const qlonglong s = 1000000;
        // The movie is 119.98 s long.
        QTest::newRow("playing, a tick") << QByteArray() << "tick" << 0LL << 1500000LL << 0u;
        QTest::newRow("SetPosition between seconds") << QByteArray() << "set" << 42500000LL << 42500000LL << 42500u;
        QTest::newRow("SetPosition between seconds, paused, then Play")
            << QByteArray() << "set paused" << 42500000LL << 42500000LL << 42500u;
        QTest::newRow("Seek keeps the parts of a second") << QByteArray() << "seek" << 10250000LL << 11750000LL << 11750u;
        // Position 0 is the selection's start, so 5.25 s means 13 + 5.25 = 18.25 s in the movie,
        // and the device plays from 18250.
        QTest::newRow("selection from 13 s") << QByteArray("0:00:13") << "set" << 5250000LL << 5250000LL << 18250u;
        // 119.5 s plus a tick of 400 ms gives 119.9 s, still below the 119.98 s. Rounding up to a
        // whole second would give 120 s, past the length.
        QTest::newRow("near the end: not past the length")
            << QByteArray() << "set, tick" << 119 * s + 500000 << 119900000LL << 0u;
        QTest::newRow("at the end: the length at most")
            << QByteArray() << "set, to the end" << 119 * s + 500000 << 119980000LL << 0u;
    }
    void positionIsExactAndWithinTheLength()
    {
        QFETCH(QByteArray, start);
        QFETCH(QString, action);
        QFETCH(qlonglong, position);
        QFETCH(qlonglong, expected);
        QFETCH(uint, from);
        const QByteArray a = f.file("a.mpg");
        f.mci->setMovie(a, 119980, QSize(320, 240));
        f.load({a});
        f.player->Movies().SetMovieField(0, mfStart, start);
        // A start at 13 s shortens the length told to the controls: 119.98 - 13 = 106.98 s.
        const qlonglong length = start.isEmpty() ? 119980000LL : 106980000LL;
        playing({a});
        QCOMPARE(mpris->Metadata().value(QStringLiteral("mpris:length")).toLongLong(), length);

        if (action == "tick") {
            // Three ticks of 500 ms make the expected 1.5 s, which the track bar's whole seconds
            // could not show.
            f.tick(3, 500);
        } else if (action == "seek") {
            // Both commands are queued without a settle() between them, so the Seek must count
            // from where the first one leads: 10.25 + 1.5 = 11.75 s.
            mpris->SetPosition(mpris->TrackId(), 10250000);
            mpris->Seek(1500000);
        } else {
            if (action == "set paused") {
                mpris->Pause();
                settle();
                QCOMPARE(f.player->State(), psPaused);
            }
            mpris->SetPosition(mpris->TrackId(), position);
        }
        settle();
        if (action == "set, tick")
            f.tick(1, 400);
        if (action == "set, to the end")
            f.mci->advance(5000);   // the device holds at the stop
        QCOMPARE(mpris->Position(), expected);
        QVERIFY(mpris->Position() <= length);
        // While paused, the exact position has to be remembered until Play. The log is cleared
        // first, so the play command looked at below is the one that Play sent.
        if (action == "set paused") {
            f.mci->clearCommands();
            mpris->Play();
            settle();
        }
        if (from != 0)
            QCOMPARE(f.mci->commands(MCI_PLAY).last().from, from);
    }

    // A track id names one list entry for as long as it lives: a SetPosition
    // for an entry that is gone changes nothing, whatever now stands in its place.
    void trackIdsNameEntries_data()
    {
        QTest::addColumn<QString>("change");
        // Whether the id taken before the change must still name the current entry after it.
        // Moving or retitling an entry keeps its id; a new entry with the same file gets another.
        QTest::addColumn<bool>("sameTrack");
        QTest::newRow("list replaced by the same movies") << "replace" << false;
        QTest::newRow("OpenUri of the playing movie") << "open" << false;
        QTest::newRow("the entry moved") << "move" << true;
        QTest::newRow("an entry before it deleted") << "delete before" << true;
        QTest::newRow("its copy played") << "copy" << false;
        QTest::newRow("its title changed") << "title" << true;
    }
    void trackIdsNameEntries()
    {
        QFETCH(QString, change);
        QFETCH(bool, sameTrack);
        const QByteArray a = f.file("a.mpg"), b = f.file("b.mpg");
        f.mci->setMovie(a, 60000, QSize(320, 240));
        f.mci->setMovie(b, 60000, QSize(320, 240));
        playing({b, a});
        mpris->Next();
        settle();
        QCOMPARE(f.player->Movies().GetMovieField(f.player->CurrentEntry(), mfFile), a);
        // The id of the second entry while it plays, used after the change both to compare and to
        // send a request.
        const QDBusObjectPath old = mpris->TrackId();

        // The same files in the same order with the same place selected: an id made from file name
        // or index would wrongly match here.
        if (change == "replace") {
            f.player->ClearMovies();
            f.load({b, a});
            f.player->SelectMovie(1);
        } else if (change == "open") {
            mpris->OpenUri(QString::fromLatin1("file://" + a.toPercentEncoding("/")));
        } else if (change == "move") {
            f.player->Movies().MoveMovie(1, 0);
        } else if (change == "delete before") {
            f.player->Movies().DeleteMovie(0);
        } else if (change == "copy") {
            // The copy has the same file as the original, so the file check below passes while the
            // id must differ.
            f.player->Movies().CopyMovie(1);
            mpris->Next();
        } else if (change == "title") {
            f.player->Movies().SetMovieField(1, mfTitle, "A new title");
        }
        settle();
        // Some changes leave the player closed. It must play before the old id is tried, or the
        // request could be refused for being stopped and the id would not be tested.
        if (f.player->State() == psClosed) {
            mpris->Play();
            settle();
        }
        QCOMPARE(f.player->Movies().GetMovieField(f.player->CurrentEntry(), mfFile), a);
        QCOMPARE(mpris->TrackId() == old, sameTrack);
        QCOMPARE(mpris->Metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>(), mpris->TrackId());

        f.mci->clearCommands();
        mpris->SetPosition(old, 5 * 1000000LL);
        settle();
        // A move may reach the device as a play from the position or as a seek to it, so both
        // kinds are collected. For a kept id there must be exactly one, at 5 s = 5000 ms.
        const QList<MciCommandRecord> moves = f.mci->commands(MCI_PLAY) + f.mci->commands(MCI_SEEK);
        if (sameTrack) {
            QCOMPARE(moves.size(), 1);
            QCOMPARE(moves[0].message == MCI_PLAY ? moves[0].from : moves[0].to, 5000u);
        } else {
            QVERIFY(moves.isEmpty());
        }
    }
};

// QTEST_MAIN sets up the application object that the form and the dialogs need. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestMpris)
#include "test_mpris.moc"
