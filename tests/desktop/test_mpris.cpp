// The media-key service without a bus: every method through the handlers of
// the keys, the properties desktop controls read, and bad requests.
#include "../player/playerfixture.h"
#include "main/mprisservice.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QtTest>

class TestMpris : public QObject {
    Q_OBJECT
    PlayerFixture f;
    MprisService* mpris = nullptr;

    void playing(const QList<QByteArray>& paths)
    {
        f.load(paths);
        mpris->Play();
        QCOMPARE(f.form->PlayerState, psPlaying);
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
        f.init();
        mpris = new MprisService(f.form);
    }
    void cleanup() { f.cleanup(); }

    void noBusNoService()
    {
        QVERIFY(!mpris->Register());
        f.load({f.file("a.mpg")});
        mpris->Play();
        QCOMPARE(f.form->PlayerState, psPlaying);
    }

    void commandsFollowTheButtons()
    {
        const QByteArray a = f.file("a.mpg"), b = f.file("b.mpg");
        // Nothing to play: nothing happens.
        mpris->Play();
        mpris->PlayPause();
        mpris->Next();
        QVERIFY(f.sent().isEmpty());
        QCOMPARE(mpris->PlaybackStatus(), QStringLiteral("Stopped"));

        playing({a, b});
        QCOMPARE(mpris->PlaybackStatus(), QStringLiteral("Playing"));
        mpris->Play();   // already playing
        QVERIFY(f.sent().isEmpty());
        mpris->Pause();
        QCOMPARE(f.form->PlayerState, psPaused);
        QCOMPARE(mpris->PlaybackStatus(), QStringLiteral("Paused"));
        mpris->Pause();   // already paused
        mpris->PlayPause();
        QCOMPARE(f.form->PlayerState, psPlaying);
        QVERIFY(!mpris->CanGoPrevious());
        mpris->Previous();   // disabled, as the button is
        QCOMPARE(f.form->CurrentIndex(), 0);
        QVERIFY(mpris->CanGoNext());
        mpris->Next();
        QCOMPARE(f.form->CurrentIndex(), 1);
        QCOMPARE(f.mci->commands(MCI_OPEN).last().element, b);
        QVERIFY(!mpris->CanGoNext());
        mpris->SetLoopStatus(QStringLiteral("Playlist"));
        QVERIFY(f.form->CheckBoxLoop->isChecked());
        QVERIFY(mpris->CanGoNext());
        mpris->Stop();
        QCOMPARE(f.form->PlayerState, psClosed);
        QCOMPARE(mpris->PlaybackStatus(), QStringLiteral("Stopped"));
    }

    void modalWindowKeepsCommandsAway()
    {
        f.load({f.file("a.mpg")});
        QDialog box;
        QTimer::singleShot(0, &box, [&] {
            mpris->Play();
            mpris->PlayPause();
            box.accept();
        });
        box.exec();
        QCOMPARE(f.form->PlayerState, psClosed);
    }

    void metadataOfTheCurrentEntry()
    {
        QCOMPARE(mpris->Metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
                 QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
        const QByteArray movie = f.file("caf\xe9 film.mpg");
        const QByteArray cover = f.file("cover #1.jpg");
        f.mci->setMovie(movie, 90500, QSize(320, 240));
        f.load({movie});
        f.form->SetMovieField(0, 1, "Le film");
        f.form->SetMovieField(0, 2, cover);
        QVariantMap m = mpris->Metadata();
        QCOMPARE(m.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Le film"));
        QCOMPARE(m.value(QStringLiteral("xesam:url")).toString(),
                 QString::fromLatin1("file://" + movie.toPercentEncoding("/")));
        QVERIFY(m.value(QStringLiteral("xesam:url")).toString().endsWith(QStringLiteral("caf%E9%20film.mpg")));
        QVERIFY(m.value(QStringLiteral("mpris:artUrl")).toString().endsWith(QStringLiteral("cover%20%231.jpg")));
        QVERIFY(!m.contains(QStringLiteral("mpris:length")));
        mpris->Play();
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
        mpris->Seek(30 * 1000000LL);
        QCOMPARE(f.form->TrackBar->value(), 30);
        QCOMPARE(mpris->Position(), 30 * 1000000LL);
        QCOMPARE(f.mci->commands(MCI_PLAY).last().from, 30000u);
        mpris->Seek(-100 * 1000000LL);
        QCOMPARE(f.form->TrackBar->value(), 0);
        mpris->SetPosition(mpris->TrackId(), 42 * 1000000LL);
        QCOMPARE(f.form->TrackBar->value(), 42);
        QCOMPARE(f.form->PlayerState, psPlaying);
    }

    void badRequestsChangeNothing()
    {
        const QByteArray a = f.file("a.mpg"), b = f.file("b.mpg");
        f.mci->setMovie(a, 100000, QSize(320, 240));
        playing({a, b});
        mpris->Seek(10 * 1000000LL);
        f.mci->clearCommands();

        mpris->SetPosition(QDBusObjectPath(QStringLiteral("/org/merlodisc/track/1")), 5 * 1000000LL);
        mpris->SetPosition(mpris->TrackId(), -1);
        mpris->SetPosition(mpris->TrackId(), 1000 * 1000000LL);
        mpris->OpenUri(QStringLiteral("https://example.org/film.mpg"));
        mpris->OpenUri(QStringLiteral("file:///etc"));
        mpris->OpenUri(QStringLiteral("file://") + QFile::decodeName(b) + QStringLiteral("\nfile:///x"));
        mpris->SetLoopStatus(QStringLiteral("Track"));
        mpris->SetVolume(std::nan(""));
        QVERIFY(f.sent().isEmpty());
        QCOMPARE(f.form->TrackBar->value(), 10);
        QCOMPARE(f.form->MovieCount(), 2);
        QCOMPARE(f.form->PlayerState, psPlaying);
        QVERIFY(!f.form->CheckBoxLoop->isChecked());

        // Stopped: nothing to seek in.
        mpris->Stop();
        f.mci->clearCommands();
        QVERIFY(!mpris->CanSeek());
        mpris->Seek(1000000);
        mpris->SetPosition(mpris->TrackId(), 0);
        QVERIFY(f.sent().isEmpty());
    }

    void openUriPlaysALocalFile()
    {
        f.load({f.file("old.mpg")});
        const QByteArray movie = f.file("new one.mpg");
        mpris->OpenUri(QString::fromLatin1("file://" + movie.toPercentEncoding("/")));
        QCOMPARE(f.form->MovieCount(), 1);
        QCOMPARE(f.form->GetMovieField(0, 0), movie);
        QCOMPARE(f.form->PlayerState, psPlaying);
    }

    void volumeIsKeptWithTheDevice()
    {
        mpris->SetVolume(0.25);
        QCOMPARE(mpris->Volume(), 0.25);
        mpris->SetVolume(7.0);
        QCOMPARE(mpris->Volume(), 1.0);
        mpris->SetVolume(-1.0);
        QCOMPARE(mpris->Volume(), 0.0);
    }
};

QTEST_MAIN(TestMpris)
#include "test_mpris.moc"
