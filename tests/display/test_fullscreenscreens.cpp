// Full screen on a desktop of two screens of different sizes: the
// full-screen window covers the screen the main window is on, and leaving
// it puts the main window back exactly where it was.
#include "../player/playerfixture.h"
#include "app/appforms.h"
#include "display/formfullscreen.h"
#include "strings/fatalmessages.h"
#include "strings/stringcontainer.h"

#include <QApplication>
#include <QCheckBox>
#include <QScreen>
#include <QTemporaryFile>
#include <QWindow>
#include <QtTest>

// Runs the player on a desktop that main makes up: two offscreen screens described in a temporary
// file. For each screen the test places the main form there, plays a movie on the scripted device,
// ticks Full, compares window and picture with that screen, and leaves with Escape. init and
// cleanup build and delete the full-screen window around the fixture for each row.
class TestFullScreenScreens : public QObject {
    Q_OBJECT
    PlayerFixture f;
    TFormFullScreen* full = nullptr;

private slots:
    void initTestCase()
    {
        // Stops here if the screen configuration was not taken up, since with one screen the rows
        // would prove nothing.
        QCOMPARE(QGuiApplication::screens().size(), 2);
        PlayerFixture::initTestCase();
        PutBuiltInFatalMessages(StringContainer);
    }
    void init()
    {
        f.init();
        full = new TFormFullScreen(f.player, f.form, f.form->PictureMenu());
        FormFullScreen = full;
        ConnectApplicationForms(f.form, nullptr, full, nullptr, nullptr);
    }
    // The window is deleted before the fixture, because it was built from the fixture's player and
    // form.
    void cleanup()
    {
        FormFullScreen = nullptr;
        delete full;
        full = nullptr;
        f.cleanup();
    }

    void onTheMainWindowsScreen_data()
    {
        QTest::addColumn<int>("screen");
        QTest::newRow("the first screen") << 0;
        QTest::newRow("the second screen") << 1;
    }
    void onTheMainWindowsScreen()
    {
        QFETCH(int, screen);
        QScreen* on = QGuiApplication::screens().at(screen);
        // The offset is taken from the screen's own corner: on the second screen, which starts at
        // x = 1024, the form stands at 1064, 30.
        const QRect placed(on->geometry().topLeft() + QPoint(40, 30), QSize(400, 460));
        f.form->setGeometry(placed);
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form));
        // Where the window stands decides its screen, as the desktop tells it.
        f.form->windowHandle()->setScreen(on);
        QCOMPARE(f.form->screen(), on);
        const QRect before = f.form->geometry();

        const QByteArray a = f.file("a.mpg");
        f.mci->setMovie(a, 60000, QSize(352, 288));
        f.load({a});
        f.play();
        QCOMPARE(f.player->State(), psPlaying);
        partOf<QCheckBox>(f.form, "CheckBoxFullScreen")->setChecked(true);
        QVERIFY(full->isFullScreen());
        QCOMPARE(full->screen(), on);
        // The new geometry may arrive a little after the window is shown, so this comparison is
        // retried.
        QTRY_COMPARE(full->geometry(), on->geometry());
        QCOMPARE(f.mci->destination(f.player->PlayingDevice()).size(), on->geometry().size());

        QTest::keyClick(full, Qt::Key_Escape);
        QVERIFY(!full->isVisible());
        QCOMPARE(f.form->geometry(), before);
        QCOMPARE(f.form->screen(), on);
    }
};

// Replaces QTEST_MAIN because the platform and its screens must be in the environment before the
// QApplication is made.
int main(int argc, char** argv)
{
    // Two offscreen screens side by side, the second larger.
    QTemporaryFile config(QDir::tempPath() + QStringLiteral("/merlo-screens-XXXXXX.json"));
    if (!config.open())
        return 1;
    config.write(R"({"screens": [
        {"name": "left", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "right", "x": 1024, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
    ]})");
    // The platform reads the file by its name, so the buffered text has to be written out first.
    // The file is removed when config goes out of scope, after the application is gone.
    config.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    QApplication app(argc, argv);
    TestFullScreenScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_fullscreenscreens.moc"
