// Placement, scaling and full screen on the scripted device (the commands
// sent and where the picture goes), the shortcuts while the full-screen
// window has the focus, and the picture of a real clip on both surfaces.
#include "../player/playerfixture.h"
#include "app/appforms.h"
#include "display/formfullscreen.h"
#include "playback/video/videosurface.h"
#include "quadrantpicture.h"
#include "strings/fatalmessages.h"
#include "strings/stringcontainer.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QtTest>

#include <algorithm>

// Drives the player through a PlayerFixture whose scripted device logs the commands it gets, then
// compares that log, the destination rectangle and the surface drawn on with what the user's
// action should give. init builds a new full-screen window on the fixture's player, main form and
// picture menu for each test, and cleanup takes it apart, so no window state passes from one test
// to the next. The helpers playing and fullScreenPlaying bring the player to a known state and
// empty the log, so what a test reads afterwards comes from its own steps. The last test selects
// another device type and compares frames of a real clip instead.
class TestFullScreen : public QObject {
    Q_OBJECT
    PlayerFixture f;
    // Owned by this class: made in init, deleted in cleanup and null between tests. The global
    // FormFullScreen points at the same object while a test runs.
    TFormFullScreen* full = nullptr;

    // Asked of the main form at each call, so the expected size follows the screen the tests
    // happen to run on.
    QSize screenSize() const { return f.form->screen()->geometry().size(); }
    MCIDEVICEID device() const { return f.player->PlayingDevice(); }
    // The surface the device currently has as its window. Comparing it with full->Surface() or
    // MovieSurface tells on which of the two the picture is drawn.
    VideoSurface* drawnOn() const { return f.mci->window(device()); }

    // Plays a 352x288 movie (and a second one after it).
    void playing()
    {
        const QByteArray a = f.file("a.mpg");
        const QByteArray b = f.file("b.mpg");
        // Both sizes are given to the device before load and play, so they are there when a movie
        // opens. The heights differ, 288 against 240 lines, so the two movies can be told apart.
        f.mci->setMovie(a, 60000, QSize(352, 288));
        f.mci->setMovie(b, 60000, QSize(352, 240));
        f.load({a, b});
        f.play();
        QCOMPARE(f.player->State(), psPlaying);
        // Drops the commands of opening and starting, so a test that counts commands sees those of
        // its own action.
        f.mci->clearCommands();
    }
    // Ticking Full while the movie plays opens the window at once; fullWhilePausedWaitsForPlay
    // covers the paused case. The log is emptied a second time because the move to the other
    // surface has added commands.
    void fullScreenPlaying()
    {
        playing();
        partOf<QCheckBox>(f.form, "CheckBoxFullScreen")->setChecked(true);
        QVERIFY(full->isVisible());
        f.mci->clearCommands();
    }

private slots:
    // Runs once before the first init, so the shared StringContainer holds its fatal messages
    // before a full-screen window is built.
    void initTestCase()
    {
        PlayerFixture::initTestCase();
        PutBuiltInFatalMessages(StringContainer);
    }
    // The fixture comes first, because the full-screen window is built from its player, form and
    // menu. The global is set before the forms are connected, and the null arguments are forms
    // these tests do not create. Waiting for exposure gives the tests a main window that is really
    // on screen before they resize or click it.
    void init()
    {
        f.init();
        full = new TFormFullScreen(f.player, f.form, f.form->PictureMenu());
        FormFullScreen = full;
        ConnectApplicationForms(f.form, nullptr, full, nullptr, nullptr);
        f.form->resize(372, 438);
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form));
    }
    // Undoes init in reverse order. The global is cleared before the window is deleted, so it does
    // not point at a dead object, and the window goes before the fixture whose player and form it
    // was built on.
    void cleanup()
    {
        FormFullScreen = nullptr;
        delete full;
        full = nullptr;
        f.cleanup();
    }

    void resizingSendsNothing_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("fullTicked");
        QTest::newRow("no movie") << false << false;
        QTest::newRow("Full ticked, paused on the page") << true << true;
    }
    // A resize of the main form sends the device nothing when no movie is open, and nothing while
    // a paused movie waits on the page with Full ticked.
    void resizingSendsNothing()
    {
        QFETCH(bool, open);
        QFETCH(bool, fullTicked);
        if (open) {
            playing();
            f.form->BitBtnPauseClick();
        }
        // In the second row the movie is already paused here, so the tick does not open the
        // window, as the next line confirms. The log is emptied after the tick, so the count of 0
        // covers the resize alone.
        partOf<QCheckBox>(f.form, "CheckBoxFullScreen")->setChecked(fullTicked);
        QVERIFY(!full->isVisible());
        f.mci->clearCommands();
        f.form->resize(500, 520);
        QCOMPARE(f.mci->commands().size(), 0);
    }

    // While a movie plays on the page, resizing the form sends the device a new destination as
    // large as the page.
    void resizingPlacesThePicture()
    {
        playing();
        f.form->resize(500, 520);
        // One resize may lead to several puts, so the last one counts: it describes where the
        // picture ends up.
        const auto puts = f.mci->commands(MCI_PUT);
        QVERIFY(!puts.isEmpty());
        // Digital-video MCI commands carry a width in the rectangle's right and a height in its
        // bottom, so both are compared directly with the size of the page.
        QCOMPARE(puts.last().rect.right, partOf<QWidget>(f.form, "TabSheetMovie")->width());
        QCOMPARE(puts.last().rect.bottom, partOf<QWidget>(f.form, "TabSheetMovie")->height());
        QCOMPARE(puts.last().flags, MCI_DGV_PUT_DESTINATION | MCI_DGV_RECT);
    }

    // A tick on Full while paused is only remembered: nothing is sent, the window stays hidden and
    // the device keeps drawing on the page. The next play opens the window and moves the picture
    // there.
    void fullWhilePausedWaitsForPlay()
    {
        playing();
        f.form->BitBtnPauseClick();
        f.mci->clearCommands();
        partOf<QCheckBox>(f.form, "CheckBoxFullScreen")->setChecked(true);
        QCOMPARE(f.sent(), QStringList());
        QVERIFY(!full->isVisible());
        QCOMPARE(drawnOn(), partOf<VideoSurface>(f.form, "MovieSurface"));

        f.play();
        // Play resumes the movie, and the change to full screen adds a pause and a second resume.
        // sent() leaves out the window command, which is read from the full log below.
        QCOMPARE(f.sent(), QStringList({"RESUME", "PAUSE", "RESUME"}));
        QVERIFY(full->isVisible());
        QCOMPARE(full->geometry(), f.form->screen()->geometry());
        QCOMPARE(drawnOn(), full->Surface());
        QCOMPARE(f.mci->destination(device()).size(), screenSize());
        // value(0) yields a default record when no window command was logged, so a missing command
        // shows as wrong flags instead of an index out of range.
        const MciCommandRecord window = f.mci->commands(MCI_WINDOW).value(0);
        // MCI_WAIT makes the call return after the device has taken the new window, so later steps
        // can count on it.
        QCOMPARE(window.flags, MCI_DGV_WINDOW_HWND | MCI_WAIT);
        QCOMPARE(f.player->State(), psPlaying);
    }

    // Escape closes the window, unticks Full and hands the picture back to the page while the
    // movie stays paused. sent() is empty although surface and destination have changed, so the
    // way back does not start the movie even for a moment.
    void escapeWhilePausedReturnsToThePage()
    {
        fullScreenPlaying();
        f.form->BitBtnPauseClick();
        QVERIFY(full->isVisible());   // pausing keeps full screen
        f.mci->clearCommands();
        QTest::keyClick(full, Qt::Key_Escape);
        QVERIFY(!full->isVisible());
        QVERIFY(!partOf<QCheckBox>(f.form, "CheckBoxFullScreen")->isChecked());
        QCOMPARE(f.sent(), QStringList());
        QCOMPARE(f.player->State(), psPaused);
        QCOMPARE(drawnOn(), partOf<VideoSurface>(f.form, "MovieSurface"));
        QCOMPARE(f.mci->destination(device()).size(), partOf<QWidget>(f.form, "TabSheetMovie")->size());
    }

    void doubleClicksToggle()
    {
        playing();
        // The cast picks the QWidget overload of mouseDClick, which has another one for QWindow.
        QTest::mouseDClick(static_cast<QWidget*>(partOf<VideoSurface>(f.form, "MovieSurface")), Qt::LeftButton);
        QVERIFY(partOf<QCheckBox>(f.form, "CheckBoxFullScreen")->isChecked());
        QVERIFY(full->isVisible());
        QCOMPARE(drawnOn(), full->Surface());
        QTest::mouseDClick(static_cast<QWidget*>(full->Surface()), Qt::LeftButton);
        QVERIFY(!partOf<QCheckBox>(f.form, "CheckBoxFullScreen")->isChecked());
        QVERIFY(!full->isVisible());
        QCOMPARE(drawnOn(), partOf<VideoSurface>(f.form, "MovieSurface"));
        QCOMPARE(f.player->State(), psPlaying);
    }

    // MenuItemScale1 is the popup's full-screen entry: the first trigger opens the window and the
    // second closes it.
    void popupFullToggles()
    {
        playing();
        partOf<QAction>(f.form, "MenuItemScale1")->trigger();
        QVERIFY(full->isVisible());
        partOf<QAction>(f.form, "MenuItemScale1")->trigger();
        QVERIFY(!full->isVisible());
    }

    // Window units: the page takes the percentage of the movie's pixels,
    // but never less than the controls' width; there the picture keeps its
    // scaled size in the middle of the page.
    void scaling_data()
    {
        // item is the index into the array of actions in scaling(), and picture is that percentage
        // of 352 x 288: 75% gives 264 x 216.
        QTest::addColumn<int>("item");
        QTest::addColumn<QSize>("picture");
        QTest::newRow("50%") << 0 << QSize(176, 144);
        QTest::newRow("75%") << 1 << QSize(264, 216);
        QTest::newRow("100%") << 2 << QSize(352, 288);
        QTest::newRow("150%") << 3 << QSize(528, 432);
        QTest::newRow("200%") << 4 << QSize(704, 576);
    }
    void scaling()
    {
        QFETCH(int, item);
        QFETCH(QSize, picture);
        playing();
        // Kept to show that a scale command changes the size of the form but does not move it.
        const QPoint place = f.form->pos();
        // What the form needs around the page. It stays the same when the form is resized, so page
        // size plus frame gives the expected form size.
        const QSize frame = f.form->size() - partOf<QWidget>(f.form, "TabSheetMovie")->size();
        const int narrowest = f.form->minimumWidth() - frame.width();
        // The controls need more than half a Video CD's width, less than one and a half.
        QVERIFY(narrowest > 176 && narrowest < 528);
        // Were the narrowest page 340 wide, 50% would give a page of 340 x 144 with the picture at
        // x = (340 - 176) / 2 = 82. At 150% the picture is wider than the minimum, so the page
        // equals the picture and x is 0.
        const QSize page(std::max(picture.width(), narrowest), picture.height());
        // The order must match the item column of scaling_data.
        QAction* items[] = {partOf<QAction>(f.form, "MenuItemScale50"), partOf<QAction>(f.form, "MenuItemScale75"), partOf<QAction>(f.form, "MenuItemScale100"),
                            partOf<QAction>(f.form, "MenuItemScale150"), partOf<QAction>(f.form, "MenuItemScale200")};
        items[item]->trigger();
        QCOMPARE(partOf<QWidget>(f.form, "TabSheetMovie")->size(), page);
        QCOMPARE(f.form->size(), page + frame);
        QCOMPARE(f.form->pos(), place);
        // The top is 0 because the page is exactly as high as the picture; just the width can
        // leave a margin.
        const QRect centred(QPoint((page.width() - picture.width()) / 2, 0), picture);
        QCOMPARE(f.mci->destination(device()), centred);
        // The same percentage again gives the same size and place.
        items[item]->trigger();
        QCOMPARE(partOf<QWidget>(f.form, "TabSheetMovie")->size(), page);
        QCOMPARE(f.mci->destination(device()), centred);
        // Full screen and back: the picture returns to its place.
        partOf<QCheckBox>(f.form, "CheckBoxFullScreen")->setChecked(true);
        partOf<QCheckBox>(f.form, "CheckBoxFullScreen")->setChecked(false);
        QCOMPARE(drawnOn(), partOf<VideoSurface>(f.form, "MovieSurface"));
        QCOMPARE(f.mci->destination(device()), centred);
    }

    // A page that no scale command made, and another movie, fill the page.
    void pictureFillsThePageAfterAResizeOrAnotherMovie()
    {
        playing();
        partOf<QAction>(f.form, "MenuItemScale50")->trigger();
        // Makes sure the 50% picture is narrower than the page; otherwise a centred picture and
        // one that fills the width could not be told apart.
        QVERIFY(partOf<QWidget>(f.form, "TabSheetMovie")->width() > 176);
        QCOMPARE(f.mci->destination(device()).size(), QSize(176, 144));
        // 50% again on a page the user made wider: centred again.
        f.form->resize(f.form->width() + 100, f.form->height());
        // A resize by the user ends the centred placement, and the picture covers the page from
        // its origin.
        QCOMPARE(f.mci->destination(device()), QRect(QPoint(0, 0), partOf<QWidget>(f.form, "TabSheetMovie")->size()));
        partOf<QAction>(f.form, "MenuItemScale50")->trigger();
        QCOMPARE(f.mci->destination(device()).size(), QSize(176, 144));
        partOf<QPushButton>(f.form, "BitBtnNext")->click();   // 352 x 240
        f.settle();
        QCOMPARE(f.player->State(), psPlaying);
        // The new movie fills the page although the last command was 50%: the scale belonged to
        // the movie before it.
        QCOMPARE(f.mci->destination(device()), QRect(QPoint(0, 0), partOf<QWidget>(f.form, "TabSheetMovie")->size()));
    }

    // The desktop's own full-screen state, named as the player is, on the
    // main window's screen; hidden, it keeps no name.
    void fullScreenWindowIsTheDesktopsFullScreen()
    {
        playing();
        const QString title = f.form->windowTitle();
        // With an empty title the comparison below would also hold for a full-screen window that
        // had been given no name.
        QVERIFY(!title.isEmpty());
        partOf<QCheckBox>(f.form, "CheckBoxFullScreen")->setChecked(true);
        QVERIFY(full->isVisible());
        QVERIFY(full->isFullScreen());
        // The widget's flag alone could differ from the state asked of the desktop, so the native
        // window is checked as well.
        QVERIFY(full->windowHandle()->windowStates().testFlag(Qt::WindowFullScreen));
        QCOMPARE(full->windowTitle(), title);
        QCOMPARE(full->screen(), f.form->screen());
        partOf<QPushButton>(f.form, "BitBtnNext")->click();
        f.settle();
        QCOMPARE(f.player->State(), psPlaying);
        // The title must really have changed, or the next line could not show that the full-screen
        // window follows it.
        QVERIFY(f.form->windowTitle() != title);
        QCOMPARE(full->windowTitle(), f.form->windowTitle());
        QTest::keyClick(full, Qt::Key_Escape);
        QVERIFY(!full->isVisible());
        QCOMPARE(full->windowTitle(), QString());
        f.form->setWindowTitle(QStringLiteral("another"));
        QCOMPARE(full->windowTitle(), QString());
    }

    // A scale command given in full screen leaves it and sizes the page in one step. At 100% the
    // page is exactly 352 x 288 and the picture has no margin, which holds as long as the controls
    // need no more than 352 pixels.
    void scalingInFullScreenReturnsToThePage()
    {
        fullScreenPlaying();
        partOf<QAction>(f.form, "MenuItemScale100")->trigger();
        QVERIFY(!full->isVisible());
        QVERIFY(!partOf<QCheckBox>(f.form, "CheckBoxFullScreen")->isChecked());
        QCOMPARE(partOf<QWidget>(f.form, "TabSheetMovie")->size(), QSize(352, 288));
        QCOMPARE(drawnOn(), partOf<VideoSurface>(f.form, "MovieSurface"));
        QCOMPARE(f.mci->destination(device()), QRect(0, 0, 352, 288));
        QCOMPARE(f.player->State(), psPlaying);
    }

    // The percentages are taken of an open movie's pixels; after Stop there is none, so the form
    // keeps its size.
    void scalingAfterStopDoesNothing()
    {
        playing();
        f.form->BitBtnStopClick();
        const QSize before = f.form->size();
        partOf<QAction>(f.form, "MenuItemScale200")->trigger();
        QCOMPARE(f.form->size(), before);
    }

    // Stop closes the movie but does not end full screen. Escape then leads to the preview page
    // and not to the movie page, since there is no picture to return to.
    void stopLeavesTheBlackWindowUp()
    {
        fullScreenPlaying();
        QTest::keyClick(full, Qt::Key_X);   // the main window's shortcut
        QCOMPARE(f.player->State(), psClosed);
        QVERIFY(full->isVisible());
        QTest::keyClick(full, Qt::Key_Escape);
        QVERIFY(!full->isVisible());
        QCOMPARE(partOf<QStackedWidget>(f.form, "PageControl")->currentWidget(), partOf<QWidget>(f.form, "TabSheetPreview"));
    }

    void shortcutsActInFullScreen_data()
    {
        // Key and player state travel as int, so the table needs no metatype for the enums.
        // current is the index in the playlist: 0 is the first movie and 1 the one V goes on to.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("current");
        QTest::newRow("Z pauses") << int(Qt::Key_Z) << int(psPaused) << 0;
        QTest::newRow("X stops") << int(Qt::Key_X) << int(psClosed) << 0;
        QTest::newRow("V plays the next") << int(Qt::Key_V) << int(psPlaying) << 1;
    }
    void shortcutsActInFullScreen()
    {
        QFETCH(int, key);
        fullScreenPlaying();
        // Shortcuts are matched for the active window, so the test waits until the full-screen
        // window is active before it sends the key.
        full->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(full));
        QTest::keyClick(full, Qt::Key(key));
        // V opens another movie, which takes a while; state and entry are read once that has
        // finished.
        f.settle();
        QTEST(int(f.player->State()), "state");
        QTEST(f.player->CurrentEntry(), "current");
        if (f.player->State() == psPlaying)
            QCOMPARE(drawnOn(), full->Surface());   // the next movie is full screen too
    }

    // The box is ticked before full screen opens, so the hint has to be carried over to the new
    // window, and the main window must still have it after Escape.
    void onTopGoesToTheFullScreenWindow()
    {
        partOf<QCheckBox>(f.form, "CheckBoxOnTop")->setChecked(true);
        fullScreenPlaying();
        QVERIFY(full->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QTest::keyClick(full, Qt::Key_Escape);
        QVERIFY(f.form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    // The software path with a real clip whose corners differ: upright and
    // not mirrored on the page at 100%, after a resize, and full screen.
    void clipShowsUprightOnBothSurfaces()
    {
        // Set before load and play, so the clip is opened with this device type and not with the
        // scripted one.
        f.player->SetDeviceType("MPEGVideo");
        f.load({mediaPath("quadrants.mpg")});
        f.play();
        QCOMPARE(f.player->State(), psPlaying);
        // Returns an empty string for a frame of the right size with its corners in place, and
        // otherwise a text naming the fault. The retrying comparisons call it again until a
        // fitting frame arrives, and on a time-out they print the last fault.
        auto shows = [](VideoSurface* surface, QSize size) {
            const QImage picture = surface->frame();
            if (picture.size() != size)
                return QStringLiteral("picture of %1x%2, not %3x%4")
                    .arg(picture.width()).arg(picture.height()).arg(size.width()).arg(size.height());
            return quadrantFault(picture);
        };
        partOf<QAction>(f.form, "MenuItemScale100")->trigger();
        QCOMPARE(partOf<QWidget>(f.form, "TabSheetMovie")->size(), QSize(352, 288));
        QTRY_COMPARE_WITH_TIMEOUT(shows(partOf<VideoSurface>(f.form, "MovieSurface"), QSize(352, 288)), QString(), 10000);
        // Growing by 150 and 40 changes the proportions, from 352 x 288 to 502 x 328, so the frame
        // must be stretched to the page and not merely enlarged.
        f.form->resize(f.form->width() + 150, f.form->height() + 40);
        QTRY_COMPARE_WITH_TIMEOUT(shows(partOf<VideoSurface>(f.form, "MovieSurface"), partOf<QWidget>(f.form, "TabSheetMovie")->size()), QString(), 10000);
        QCOMPARE(partOf<VideoSurface>(f.form, "MovieSurface")->destination().size(), partOf<QWidget>(f.form, "TabSheetMovie")->size());
        partOf<QCheckBox>(f.form, "CheckBoxFullScreen")->setChecked(true);
        QTRY_COMPARE_WITH_TIMEOUT(shows(full->Surface(), screenSize()), QString(), 10000);
        QCOMPARE(full->Surface()->destination().size(), screenSize());
        // The page's surface gives up its frame once the picture has moved, so no old picture
        // stays behind there.
        QVERIFY(partOf<VideoSurface>(f.form, "MovieSurface")->frame().isNull());
        f.form->BitBtnStopClick();
    }
};

QTEST_MAIN(TestFullScreen)
#include "test_fullscreen.moc"
