// The mouse cursor while a movie plays full screen.
#include "display/fullscreencursor.h"
#include "testsupport.h"

#include <QWidget>
#include <QWindow>
#include <QtTest>

class TestFullScreenCursor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { isolateUserFolders(); }

    void cursorFollowsPlayAndWindow()
    {
        QWidget window;
        auto* cursor = new FullScreenCursor(&window, 50);

        // Playing without the window: nothing.
        cursor->SetPlaying(true);
        QVERIFY(!cursor->Active());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(cursor->Active());
        QTRY_VERIFY(cursor->CursorHidden());
        QCOMPARE(window.cursor().shape(), Qt::BlankCursor);

        // A move brings the cursor back; it hides again once the mouse rests.
        QTest::mouseMove(window.windowHandle(), QPoint(10, 10));
        QVERIFY(!cursor->CursorHidden());
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
        QTRY_VERIFY(cursor->CursorHidden());

        // Pause shows it for good; play again hides it again.
        cursor->SetPlaying(false);
        QVERIFY(!cursor->Active());
        QVERIFY(!cursor->CursorHidden());
        QTest::qWait(120);
        QVERIFY(!cursor->CursorHidden());
        cursor->SetPlaying(true);
        QVERIFY(cursor->Active());

        // Leaving full screen shows it too.
        window.hide();
        QTRY_VERIFY(!cursor->Active());
        QVERIFY(!cursor->CursorHidden());
    }
};

QTEST_MAIN(TestFullScreenCursor)
#include "test_fullscreencursor.moc"
