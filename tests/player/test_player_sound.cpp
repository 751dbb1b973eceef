// The player's sound and memory on the scripted device: B goes round the
// channels on the movie's own device, # to the next stream only where there
// is one, the volume is the type's; and a remembered place is gone on from
// only inside the selection, more than 10 s from either end.
#include "playerfixture.h"

#include "model/moviememory.h"

#include <QtTest>

// Drives the player over a scripted MCI device and checks, from the commands and values that
// device recorded, how channels, streams, volume and remembered places reach it. Each test loads
// files through the shared fixture, plays, acts on the player and then reads the device back. The
// memory tests go through a store file as well: they hand it to the player before playing and must
// wait until the player's memory work is over before they check anything that depends on it.
class TestPlayerSound : public QObject {
    Q_OBJECT
    PlayerFixture f;

    // Asked anew at each call, so that after a Skip it names the device of the movie now playing
    // and not that of the one before.
    MCIDEVICEID device() const { return f.player->PlayingDevice(); }
    // The store's file, read back once the player wrote it.
    QByteArray store() const { return QFile::encodeName(f.dir->path()) + "/state/movies"; }
    // Waits up to 10 s for the player to finish with its memory and only then lets the fixture
    // settle, so that whatever the finished work set going is handled before the next check.
    void settleMemory() const
    {
        QTRY_VERIFY_WITH_TIMEOUT(!f.player->MemoryBusy(), 10000);
        f.settle();
    }

private slots:
    void initTestCase() { PlayerFixture::initTestCase(); }
    void init() { f.init(); }
    void cleanup() { f.cleanup(); }

    // One full round is Left, Right, Average and back to Stereo. The device's Average is what the
    // player tells as Mono, so the two lists must keep the same order.
    void channelsGoRoundOnTheMoviesDevice()
    {
        f.load({f.file("karaoke.mpg")});
        f.play();
        QList<AudioChannels> told;
        connect(f.player, &Player::ChannelsTold, this, [&](AudioChannels c) { told << c; });
        for (std::uint32_t want : {MCI_DGV_SETAUDIO_SOURCE_LEFT, MCI_DGV_SETAUDIO_SOURCE_RIGHT,
                                   MCI_DGV_SETAUDIO_SOURCE_AVERAGE, MCI_DGV_SETAUDIO_SOURCE_STEREO}) {
            f.player->CycleChannels();
            QCOMPARE(f.mci->audioSource(device()), want);
        }
        QCOMPARE(told, QList<AudioChannels>({AudioChannels::Left, AudioChannels::Right, AudioChannels::Mono,
                                             AudioChannels::Stereo}));
        // Still playing, never opened again.
        QCOMPARE(f.player->State(), psPlaying);
        // One OPEN and one PLAY after four changes show that the channel is switched on the
        // running device; a reopen would lose the place.
        QCOMPARE(f.mci->commands(MCI_OPEN).size(), 1);
        QCOMPARE(f.mci->commands(MCI_PLAY).size(), 1);
    }

    // Two movies, one with a single stream and one with two, show both sides: NextAudioStream
    // sends no command for the first and wraps round for the second.
    void theNextStreamOnlyWhereThereIsOne()
    {
        const QByteArray one = f.file("one.mpg");
        const QByteArray two = f.file("two.mpg");
        f.mci->setAudioStreams(two, {"2 eng", "2 fra"});
        f.load({one, two});
        f.play();
        f.player->NextAudioStream();
        // With one stream there is nothing to go to, so not even a SETAUDIO that picks the same
        // stream again may be sent.
        QVERIFY(f.mci->commands(MCI_SETAUDIO).isEmpty());
        QCOMPARE(f.player->AudioStreams().size(), 1);
        f.player->Skip(1);
        f.settle();
        QCOMPARE(f.player->AudioStreams().size(), 2);
        // The list counts from 0 and the device from 1: index 1 here is the stream the device
        // reports as 2 below.
        QCOMPARE(f.player->AudioStreams().value(1).language, QByteArray("fra"));
        f.player->NextAudioStream();
        QCOMPARE(f.mci->audioStream(device()), 2u);
        // From the last stream the next one is the first again: 2, then 1.
        f.player->NextAudioStream();
        QCOMPARE(f.mci->audioStream(device()), 1u);
    }

    void theVolumeIsTheTypes()
    {
        f.load({f.file("loud.mpg")});
        // Changed before anything plays: the volume goes from 100 to 95 at once, and playing then
        // goes on from 95, so the next step of -5 gives 90.
        f.player->ChangeVolume(-5);
        QCOMPARE(f.mci->volume(), 95);
        f.play();
        f.player->ChangeVolume(-5);
        f.player->ToggleMute();
        QCOMPARE(f.mci->volume(), 90);
        // Muting leaves the volume number alone: it stays 90 on the device and in the player while
        // the mute is on.
        QVERIFY(f.mci->mute());
        QCOMPARE(f.player->Volume(), 90);
        // 90 + 200 would be 290; the volume is held at its upper end of 100.
        f.player->ChangeVolume(200);
        QCOMPARE(f.mci->volume(), 100);
    }

    // Where a movie left at `left` goes on, in a selection of 30 s to 90 s
    // of a 120 s movie.
    void aPlaceIsGoneOnFromInsideTheSelection_data()
    {
        // Both limits are strict. With the selection from 30000 to 90000 ms, a place must be
        // greater than 40000 and less than 80000, so 40001 and 79999 are resumed while 40000 and
        // 80000 start over.
        QTest::addColumn<std::uint32_t>("left");
        QTest::addColumn<bool>("resumed");
        QTest::newRow("before the selection") << 20000u << false;
        QTest::newRow("10 s after its start") << 40000u << false;
        QTest::newRow("just past that") << 40001u << true;
        QTest::newRow("the middle") << 60000u << true;
        QTest::newRow("just before 10 s to the stop") << 79999u << true;
        QTest::newRow("10 s before the stop") << 80000u << false;
        QTest::newRow("past the stop") << 100000u << false;
    }
    void aPlaceIsGoneOnFromInsideTheSelection()
    {
        QFETCH(std::uint32_t, left);
        QFETCH(bool, resumed);
        const QByteArray movie = f.file("selection.mpg");
        writeTestFile(movie, QByteArray(1000, 'm'));
        f.mci->setMovie(movie, 120000, QSize(352, 288));
        MovieMemory memory;
        RememberedMovie remembered;
        // The remembered entry is found again by this identity, so the file gets its bytes before
        // it is identified and is not changed afterwards.
        remembered.identity = IdentifyMovie(movie);
        remembered.positionMs = left;
        remembered.channels = AudioChannels::Right;
        memory.Put(remembered);
        QVERIFY(SaveMovieMemory(store(), memory.Serialize()));
        // The store must be complete on disk before the player is given it, and the wait lets the
        // player take it in before the movie is played.
        f.player->RememberMovies(store());
        settleMemory();
        f.movies().AddMovies({movie}, false);
        f.movies().SetMovieField(0, mfStart, "0:00:30");
        f.movies().SetMovieField(0, mfStop, "0:01:30");
        f.play();
        // The remembered place and channels may be applied only after play() has returned, so the
        // checks wait for the memory work once more.
        settleMemory();
        // The channels come back in any case.
        QCOMPARE(f.mci->audioSource(device()), MCI_DGV_SETAUDIO_SOURCE_RIGHT);
        QCOMPARE(f.player->StartOverOffered(), resumed);
        if (resumed) {
            QCOMPARE(f.mci->position(device()), left);
            // Starting over goes to the start of the selection, 30000 ms, and not to the start of
            // the movie.
            f.player->StartOver();
            QCOMPARE(f.mci->commands(MCI_PLAY).last().from, 30000u);
        } else {
            // A place that is not resumed leaves a single PLAY from the selection's start; a
            // second one would mean a jump after playback had begun.
            QCOMPARE(f.mci->commands(MCI_PLAY).size(), 1);
            QCOMPARE(f.mci->commands(MCI_PLAY).first().from, 30000u);
        }
    }

    void theStoreKeepsWhatChanged()
    {
        const QByteArray movie = f.file("kept.mpg");
        writeTestFile(movie, QByteArray(500, 'k'));
        f.mci->setMovie(movie, 120000, QSize(352, 288));
        f.player->RememberMovies(store());
        settleMemory();
        f.load({movie});
        f.play();
        settleMemory();
        f.player->SetChannels(AudioChannels::Mono);
        // No tick of the fixture's clock follows the seek, so the place kept at the stop can be
        // compared exactly with 50000.
        f.player->SeekTo(50000);
        f.form->BitBtnStopClick();
        settleMemory();
        // Read from the file into a fresh memory, so the check covers what was written and not
        // what the player still holds.
        const MovieMemory read = LoadMovieMemory(store());
        const std::optional<RememberedMovie> kept = read.Find(IdentifyMovie(movie));
        QVERIFY(kept);
        QCOMPARE(kept->channels, AudioChannels::Mono);
        QCOMPARE(kept->positionMs, 50000u);
    }
};

QTEST_MAIN(TestPlayerSound)
#include "test_player_sound.moc"
