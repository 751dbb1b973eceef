// The cursor and the screensaver while a movie plays full screen.
#include "display/fullscreenidle.h"
#include "testsupport.h"

#include <QWidget>
#include <QWindow>
#include <QtTest>

namespace {
// Kept apart from the fake, which is handed over to FullScreenIdle in a unique_ptr, so the test
// can still read the order of calls.
struct Calls {
    QStringList log;
};
class FakeScreenSaver : public ScreenSaverInhibitor {
public:
    explicit FakeScreenSaver(Calls* calls) : calls_(calls) {}
    void Inhibit() override { calls_->log << QStringLiteral("inhibit"); }
    void Release() override { calls_->log << QStringLiteral("release"); }

private:
    Calls* calls_;
};
} // namespace

// Runs FullScreenIdle with a short delay on a plain widget. It must be active while playing is set
// and the window is visible, and the hidden cursor and the inhibited screensaver must end when
// either stops.
class TestFullScreenIdle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { isolateUserFolders(); }   // no session bus

    void cursorAndScreenSaverFollowPlayAndWindow()
    {
        // Declared before the window, so the log is destroyed after it and a late release still
        // has somewhere to go.
        Calls calls;
        QWidget window;
        auto* idle = new FullScreenIdle(&window, std::make_unique<FakeScreenSaver>(&calls), 50);

        // Playing without the window: nothing.
        idle->SetPlaying(true);
        QVERIFY(!idle->Active());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(idle->Active());
        QCOMPARE(calls.log, QStringList{QStringLiteral("inhibit")});
        QTRY_VERIFY(idle->CursorHidden());
        QCOMPARE(window.cursor().shape(), Qt::BlankCursor);

        // A move brings the cursor back; it hides again once the mouse rests.
        QTest::mouseMove(window.windowHandle(), QPoint(10, 10));
        QVERIFY(!idle->CursorHidden());
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
        QTRY_VERIFY(idle->CursorHidden());

        // Pause ends both; play again starts both.
        idle->SetPlaying(false);
        QVERIFY(!idle->Active());
        QVERIFY(!idle->CursorHidden());
        QCOMPARE(calls.log, (QStringList{QStringLiteral("inhibit"), QStringLiteral("release")}));
        // Longer than the delay of 50: a timer left over from before the pause would hide the
        // cursor here.
        QTest::qWait(120);
        QVERIFY(!idle->CursorHidden());
        idle->SetPlaying(true);
        QVERIFY(idle->Active());

        // Leaving full screen ends both too.
        window.hide();
        QTRY_VERIFY(!idle->Active());
        QVERIFY(!idle->CursorHidden());
        // One inhibit for the first play and one after the pause.
        QCOMPARE(calls.log.count(QStringLiteral("inhibit")), 2);
        QCOMPARE(calls.log.last(), QStringLiteral("release"));
    }

    void noBusChangesNothing()
    {
        QWidget window;
        // Without a session bus the screensaver cannot be reached, yet the cursor must still hide
        // and come back.
        auto* idle = new FullScreenIdle(&window, DesktopScreenSaver(), 50);
        window.show();
        idle->SetPlaying(true);
        QTRY_VERIFY(idle->CursorHidden());
        idle->SetPlaying(false);
        QVERIFY(!idle->CursorHidden());
    }
};

QTEST_MAIN(TestFullScreenIdle)
#include "test_fullscreenidle.moc"
