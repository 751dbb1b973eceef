// An exception that escapes an event handler reaches the user as an error
// box and the program goes on; one that escapes a paint is told after the
// paint, once however often the paint fails.
#include "app/programbody.h"
#include "widgets/messagebox.h"

#include <QtTest>

#include <stdexcept>

namespace {
// Sends events to a widget whose handlers throw, and records each error box through a hook in
// place of showing it. A flag raised around each send tells whether the box came while the failing
// call was still running or later from the event loop. Paint failures must come later and only
// once, other failures at once and each time.
class FailingWidget : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { throw std::runtime_error("the picture is broken"); }
    // QObject::event passes events of type QEvent::User and above to this handler, so the second
    // test reaches it without a real command.
    void customEvent(QEvent*) override { throw std::runtime_error("the command is broken"); }
};
} // namespace

class TestCaughtExceptions : public QObject {
    Q_OBJECT
    struct Told {
        QString text;
        bool duringCall;   // while the call that failed had not returned
    };
    QList<Told> told;
    bool calling = false;

private slots:
    void init()
    {
        told.clear();
        // The hook answers Ok at once, so no box waits for a user, and it copies the flag at the
        // moment of the call. It captures this object, so cleanup() takes it out again.
        MessageBox::setHook([this](MessageBox::Kind, const QString& text) {
            told.append({text, calling});
            return MessageBox::Ok;
        });
    }
    void cleanup() { MessageBox::setHook(nullptr); }

    void failedPaintIsToldAfterThePaintOnce()
    {
        FailingWidget widget;
        widget.resize(50, 50);
        // Each ignoreMessage covers one warning, and one that never arrives fails the test. Three
        // calls therefore demand a warning from each of the three paints, although only one box is
        // shown.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the picture is broken")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the picture is broken")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the picture is broken")));
        for (int i = 0; i < 3; ++i) {
            QPaintEvent paint(widget.rect());
            calling = true;
            QCoreApplication::sendEvent(&widget, &paint);
            calling = false;
            // Runs after the flag is lowered: a box put off until the event loop is recorded here
            // with duringCall false.
            QCoreApplication::processEvents();
        }
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].text, QStringLiteral("the picture is broken"));
        QVERIFY(!told[0].duringCall);
    }

    void otherFailuresAreToldAtOnce()
    {
        FailingWidget widget;
        for (int i = 0; i < 2; ++i) {
            calling = true;
            QEvent event(QEvent::User);
            QCoreApplication::sendEvent(&widget, &event);
            calling = false;
        }
        // Two failures give two boxes, with no event processing in between; unlike paints, repeats
        // are not held back.
        QCOMPARE(told.size(), 2);
        QVERIFY(told[0].duringCall && told[1].duringCall);
        QCOMPARE(told[0].text, QStringLiteral("the command is broken"));
    }
};

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is built, so this must be set
    // before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QTEST_MAIN would create a plain QApplication; the behaviour under test belongs to the
    // program's own application class, hence a main of its own.
    MerloApplication app(argc, argv);
    TestCaughtExceptions test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_caughtexceptions.moc"
