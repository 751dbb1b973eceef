// The entry points of Video CD and Super Video CD tracks in the player, on
// images made with vcdimager at known times: Page Down and Page Up in the
// main and full-screen windows land on them (the position and the picture
// tell), past the last one on the next movie; the track bar marks them and
// the picture's menu lists them and goes there; the media interface hears
// of every jump, and the Movie List Editor keeps the keys for its list. A
// disc without entry points and a plain movie show none, and a list entry
// that plays part of a track shows only the ones inside.
#include "display/formfullscreen.h"
#include "main/entrymarks.h"
#include "disc/entrypointlookup.h"
#include "desktop/mprisservice.h"
#include "movielist/formmovielist.h"
#include "movielist/movielistbox.h"
#include "playback/video/videosurface.h"
#include "widgets/messagebox.h"
#include "playerwindow.h"
#include "testsupport.h"
#include "videocdfixture.h"

#include <QAction>
#include <QDBusConnection>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {
// The entry point as the disc tells it may be a frame off the time asked for.
constexpr std::uint32_t landingMs = 1000;

bool allOf(const QImage& frame, QRgb colour)
{
    if (frame.isNull())
        return false;
    const int w = frame.width(), h = frame.height();
    for (QPoint at : {QPoint(w / 4, h / 4), QPoint(3 * w / 4, h / 4), QPoint(w / 4, 3 * h / 4), QPoint(3 * w / 4, 3 * h / 4)})
        if (!isColour(frame.pixel(at), colour))
            return false;
    return true;
}

bool near(const QList<std::uint32_t>& got, const QList<std::uint32_t>& want)
{
    if (got.size() != want.size())
        return false;
    for (qsizetype i = 0; i < got.size(); ++i)
        if (qAbs(qint64(got[i]) - qint64(want[i])) > 50)
            return false;
    return true;
}

QStringList itemTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    return texts;
}
} // namespace

class TestEntryPointsPlayer : public QObject {
    Q_OBJECT
    PlayerWindow w;
    Player* player = nullptr;
    TFormMain* form = nullptr;
    std::unique_ptr<MprisService> mpris;
    std::unique_ptr<QSignalSpy> seeked;
    std::unique_ptr<QSignalSpy> answers;
    QStringList boxes;
    QProcess bus;

    // The window's parts that show the entry points: the marks on the
    // track bar and the picture menu's submenu.
    QSlider* trackBar() const { return partOf<QSlider>(form, "TrackBar"); }
    EntryMarks* marks() const
    {
        QSlider* bar = trackBar();
        EntryMarks* m = bar ? bar->findChild<EntryMarks*>() : nullptr;
        if (!m)
            QTest::qFail("no entry marks on the track bar", __FILE__, __LINE__);
        return m;
    }
    QMenu* entryMenu() const { return partOf<QMenu>(form, "MenuItemEntryPoints"); }
    QImage picture() const { return partOf<VideoSurface>(form, "MovieSurface")->frame(); }

    // The track that plays: its number on the disc, from its title.
    int track() const { return player->Movies().GetMovieField(player->CurrentEntry(), mfTitle).mid(6).toInt(); }

    // The position lands within a second of placeMs and the picture shows
    // the second it begins; the media interface is told once more.
    bool landed(std::uint32_t placeMs, int jumps)
    {
        const std::uint32_t at = player->PositionMs();
        const bool close = at + 50 >= placeMs && at < placeMs + landingMs;
        return close && allOf(picture(), colourAt(track(), placeMs)) && seeked->count() == jumps;
    }

    // The lookup answered for the movie that opened last.
    void waitForAnswer()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!answers->isEmpty(), 30000);
        answers->clear();
    }

    // The current movie opened and paused at once, long before its end.
    void playPaused()
    {
        form->BitBtnPlayClick();
        QTRY_COMPARE_WITH_TIMEOUT(player->State(), psPlaying, 20000);
        form->BitBtnPauseClick();
        QCOMPARE(player->State(), psPaused);
    }

    void key(QWidget* window, int key)
    {
        QTest::keyClick(window, Qt::Key(key));
    }

private slots:
    void cleanupTestCase()
    {
        bus.kill();
        bus.waitForFinished();
    }
    void initTestCase()
    {
        isolateUserFolders();
        // A session bus of the test's own: the media interface tells of
        // jumps only once it is on one.
        bus.start(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForStarted());
        QTRY_VERIFY(bus.canReadLine());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.readLine().trimmed());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        MessageBox::setHook([this](MessageBox::Kind, const QString& text) {
            boxes << text;
            return MessageBox::Ok;
        });
    }
    void init()
    {
        boxes.clear();
        w.make();
        player = w.player.get();
        form = w.form.get();
        // Nothing from the (empty) command line; the status tick runs on.
        player->StopTimers();
        player->StatusTimer()->start();
        player->SetDeviceType("MPEGVideo");
        form->resize(400, 400);
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        mpris = std::make_unique<MprisService>(player, form);
        QVERIFY(mpris->Register());
        seeked = std::make_unique<QSignalSpy>(mpris.get(), &MprisService::Seeked);
        answers = std::make_unique<QSignalSpy>(player->findChild<EntryPointLookup*>(), &EntryPointLookup::found);
    }
    void cleanup()
    {
        answers.reset();
        seeked.reset();
        mpris.reset();
        QDBusConnection::sessionBus().unregisterService(QStringLiteral("org.mpris.MediaPlayer2.merlodisc"));
        w.destroy();
        form = nullptr;
        player = nullptr;
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('|'))));
    }

    void keysMarksAndMenu_data()
    {
        QTest::addColumn<QByteArray>("disc");
        QTest::newRow("Video CD 2.0") << QByteArray("entries");
        QTest::newRow("Super Video CD") << QByteArray("svcd");
    }
    void keysMarksAndMenu()
    {
        QFETCH(QByteArray, disc);
        VideoCdImage image;
        image.make(disc);
        player->Movies().AddMovies({image.cue}, false);
        QCOMPARE(player->Movies().MovieCount(), 3);
        playPaused();
        QTRY_VERIFY_WITH_TIMEOUT(near(player->EntryPoints(), knownEntryPoints[0]), 30000);

        // Marks a third and two thirds along the six-second track, the menu
        // with both, counted from 1.
        QTRY_COMPARE(trackBar()->maximum(), 6);
        EntryMarks* marks = this->marks();
        QVERIFY(marks);
        QVERIFY(marks->isVisible());
        QCOMPARE(marks->Places().size(), 2);
        QVERIFY(qAbs(marks->Places()[0] - 1.0 / 3) < 0.02 && qAbs(marks->Places()[1] - 2.0 / 3) < 0.02);
        QVERIFY(entryMenu()->menuAction()->isVisible());
        QCOMPARE(itemTexts(entryMenu()), QStringList({"Entry 1  0:00:02", "Entry 2  0:00:04"}));

        // At the start, so that only the keys move the movie.
        player->SeekTo(0);
        QTRY_COMPARE(seeked->count(), 1);
        int jumps = 1;
        const std::pair<int, std::uint32_t> steps[] = {{Qt::Key_PageDown, 2000},
                                                       {Qt::Key_PageDown, 4000},
                                                       // Within two seconds of 4 s: the one before.
                                                       {Qt::Key_PageUp, 2000},
                                                       // Before the first: the track's start.
                                                       {Qt::Key_PageUp, 0},
                                                       {Qt::Key_PageDown, 2000},
                                                       {Qt::Key_PageDown, 4000}};
        for (const auto& [press, place] : steps) {
            key(form, press);
            ++jumps;
            QTRY_VERIFY2_WITH_TIMEOUT(landed(place, jumps), qPrintable(QStringLiteral("key %1 to %2 ms: at %3 ms")
                                                                            .arg(press).arg(place)
                                                                            .arg(player->PositionMs())),
                                      10000);
        }
        QCOMPARE(player->CurrentEntry(), 0);

        // Past the last: the next movie, as Next takes it. What was read for
        // the first track goes with it.
        key(form, Qt::Key_PageDown);
        QCOMPARE(player->CurrentEntry(), 1);
        QVERIFY(player->EntryPoints().isEmpty());
        QVERIFY(!entryMenu()->menuAction()->isVisible());
        QVERIFY(!marks->isVisible());

        // The second track has none: nothing to mark, list or go to.
        answers->clear();
        playPaused();
        waitForAnswer();
        QVERIFY(player->EntryPoints().isEmpty());
        QVERIFY(!entryMenu()->menuAction()->isVisible());
        QVERIFY(!marks->isVisible());
        player->NextEntryPoint();
        player->PriorEntryPoint();
        QCOMPARE(player->CurrentEntry(), 1);
        QTest::qWait(100);
        QCOMPARE(seeked->count(), jumps);

        // The third, playing: Page Up within two seconds of an entry point
        // goes back to the one before, which playing never does.
        partOf<QPushButton>(form, "BitBtnNext")->click();
        QCOMPARE(player->CurrentEntry(), 2);
        playPaused();
        QTRY_VERIFY_WITH_TIMEOUT(near(player->EntryPoints(), knownEntryPoints[2]), 30000);
        QCOMPARE(itemTexts(entryMenu()),
                 QStringList({"Entry 1  0:00:01", "Entry 2  0:00:03", "Entry 3  0:00:05"}));
        QCOMPARE(marks->Places().size(), 3);
        jumps = seeked->count();
        player->SeekTo(3000);
        ++jumps;
        QTRY_COMPARE(seeked->count(), jumps);
        form->BitBtnPlayClick();
        QTRY_VERIFY_WITH_TIMEOUT(player->PositionMs() >= 3000, 10000);
        QCOMPARE(player->State(), psPlaying);
        key(form, Qt::Key_PageUp);
        ++jumps;
        QTRY_VERIFY_WITH_TIMEOUT(player->PositionMs() < 1000 + landingMs && player->PositionMs() + 50 >= 1000
                                     && seeked->count() == jumps,
                                 10000);
        QCOMPARE(player->State(), psPlaying);
        // Two quick presses from there: the second goes on from where the
        // first went, two entry points on, long before playing gets there.
        QElapsedTimer sincePresses;
        sincePresses.start();
        key(form, Qt::Key_PageDown);
        QCoreApplication::processEvents();
        key(form, Qt::Key_PageDown);
        QTRY_VERIFY_WITH_TIMEOUT(player->PositionMs() + 50 >= 5000, 10000);
        QVERIFY2(sincePresses.elapsed() < 3000, qPrintable(QString::number(sincePresses.elapsed())));
        jumps = seeked->count();
        QCOMPARE(player->State(), psPlaying);

        // Paused again: the full-screen window's keys, and the menu's items.
        form->BitBtnPauseClick();
        player->SeekTo(0);
        ++jumps;
        QTRY_COMPARE(seeked->count(), jumps);
        TFormFullScreen fullScreen(player, form, form->PictureMenu());
        key(&fullScreen, Qt::Key_PageDown);
        ++jumps;
        QTRY_VERIFY_WITH_TIMEOUT(landed(1000, jumps), 10000);
        key(&fullScreen, Qt::Key_PageDown);
        ++jumps;
        QTRY_VERIFY_WITH_TIMEOUT(landed(3000, jumps), 10000);
        key(&fullScreen, Qt::Key_PageUp);
        ++jumps;
        QTRY_VERIFY_WITH_TIMEOUT(landed(1000, jumps), 10000);
        entryMenu()->actions().at(2)->trigger();
        ++jumps;
        QTRY_VERIFY_WITH_TIMEOUT(landed(5000, jumps), 10000);
        entryMenu()->actions().at(0)->trigger();
        ++jumps;
        QTRY_VERIFY_WITH_TIMEOUT(landed(1000, jumps), 10000);

        // The last movie of the list, without Loop: past its last entry
        // point there is no next movie to go to.
        // Pressed in quick succession, each key goes on from where the one
        // before went, whether or not the device has got there yet.
        for (int press = 0; press < 3; ++press) {
            key(form, Qt::Key_PageDown);
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY2_WITH_TIMEOUT(landed(5000, jumps + 2), qPrintable(QStringLiteral("at %1 ms, %2 jumps told")
                                                                           .arg(player->PositionMs())
                                                                           .arg(seeked->count() - jumps)),
                                  10000);
        QCOMPARE(player->CurrentEntry(), 2);
        QCOMPARE(player->State(), psPositioned);
        partOf<QPushButton>(form, "BitBtnStop")->click();
    }

    // A list entry that plays the first track from its second second: the
    // entry points marked where the bar's seconds put them, listed from the
    // entry's start, and Page Up before the first goes to that start.
    void selectionOfATrack()
    {
        VideoCdImage image;
        image.make("entries");
        player->Movies().AddMovies({image.cue + "/MPEGAV/AVSEQ01.DAT"}, false);
        player->Movies().SetMovieField(0, mfStart, " 0:00:01");
        player->Movies().SetMovieField(0, mfTitle, "AVSEQ01");
        partOf<QAction>(form, "MenuItemEntryPoint")->setText(QStringLiteral("Kapitel %d"));
        playPaused();
        QTRY_VERIFY_WITH_TIMEOUT(near(player->EntryPoints(), knownEntryPoints[0]), 30000);
        QCOMPARE(itemTexts(entryMenu()), QStringList({"Kapitel 1  0:00:01", "Kapitel 2  0:00:03"}));
        QCOMPARE(trackBar()->maximum(), 5);
        EntryMarks* marks = this->marks();
        QVERIFY(marks);
        QCOMPARE(marks->Places().size(), 2);
        QVERIFY(qAbs(marks->Places()[0] - 0.2) < 0.02 && qAbs(marks->Places()[1] - 0.6) < 0.02);

        player->SeekTo(1000);
        QTRY_COMPARE(seeked->count(), 1);
        // Seen on the bar: marks under the groove at both places, none
        // where a bar drawn the wrong way round would have them.
        const QImage bar = trackBar()->grab().toImage();
        const int bottom = bar.height() - 2;
        const auto dark = [&](double place) { return qGray(bar.pixel(marks->MarkX(place), bottom)) < 100; };
        QVERIFY(dark(0.2) && dark(0.6));
        QVERIFY(!dark(0.4) && !dark(0.8));

        key(form, Qt::Key_PageDown);
        QTRY_VERIFY_WITH_TIMEOUT(landed(2000, 2), 10000);
        key(form, Qt::Key_PageDown);
        QTRY_VERIFY_WITH_TIMEOUT(landed(4000, 3), 10000);
        // The last entry point of the only movie: nowhere further to go.
        key(form, Qt::Key_PageDown);
        QTest::qWait(100);
        QCOMPARE(seeked->count(), 3);
        key(form, Qt::Key_PageUp);
        QTRY_VERIFY_WITH_TIMEOUT(landed(2000, 4), 10000);
        // Within two seconds of the first: the entry's start.
        key(form, Qt::Key_PageUp);
        QTRY_VERIFY_WITH_TIMEOUT(landed(1000, 5), 10000);

        // The Movie List Editor keeps the keys for its list.
        TFormMovieList editor(player);
        editor.show();
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        editor.ListBoxMovies->setFocus();
        key(editor.ListBoxMovies, Qt::Key_PageDown);
        key(editor.ListBoxMovies, Qt::Key_PageUp);
        QTest::qWait(100);
        QCOMPARE(seeked->count(), 5);
        QVERIFY(landed(1000, 5));
        partOf<QPushButton>(form, "BitBtnStop")->click();
    }

    // Nothing to show: a Video CD 1.1, which lists no entry points, and a
    // plain movie file. The keys are left to the track bar.
    void noEntryPoints_data()
    {
        QTest::addColumn<bool>("plain");
        QTest::newRow("Video CD 1.1") << false;
        QTest::newRow("plain movie") << true;
    }
    void noEntryPoints()
    {
        QFETCH(bool, plain);
        VideoCdImage image;
        image.make("vcd11");
        player->Movies().AddMovies({plain ? QFile::encodeName(mediaDir()) + "/seconds-vcd1.mpg" : image.cue}, false);
        playPaused();
        waitForAnswer();
        QVERIFY(player->EntryPoints().isEmpty());
        QVERIFY(!entryMenu()->menuAction()->isVisible());
        EntryMarks* marks = this->marks();
        QVERIFY(marks);
        QVERIFY(!marks->isVisible());
        QVERIFY(marks->Places().isEmpty());
        player->NextEntryPoint();
        player->PriorEntryPoint();
        QTest::qWait(100);
        QCOMPARE(seeked->count(), 0);
        QCOMPARE(player->CurrentEntry(), 0);
        QCOMPARE(player->State(), psPaused);
        partOf<QPushButton>(form, "BitBtnStop")->click();
    }
};

QTEST_MAIN(TestEntryPointsPlayer)
#include "test_entrypointsplayer.moc"
