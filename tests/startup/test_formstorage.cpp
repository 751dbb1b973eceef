// The stored placement of a window: hostile numbers in the settings file,
// the normal placement kept while maximised, and a placement brought back
// onto a present screen.
#include "platform/settings.h"
#include "widgets/formstorage.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QtTest>

// Tests the placement arithmetic alone with made-up screens, then the stored placement on real
// widgets by way of the settings file. The file is the only link between saving and restoring:
// some tests write its text by hand, others let one window save and a second one restore. It is
// removed before each test and each data row, so no placement is carried over.
class TestFormStorage : public QObject {
    Q_OBJECT

    void writeSettings(const QByteArray& bytes)
    {
        // The settings folder need not exist yet in the isolated user folders, and writing the
        // file does not rely on it being there.
        QDir().mkpath(QFileInfo(settingsFile()).path());
        writeTestFile(QFile::encodeName(settingsFile()), bytes);
    }

private slots:
    // Qt Test runs this before the first init(), so the folders are switched before anything
    // removes or overwrites the settings file.
    void initTestCase() { isolateUserFolders(); }
    void init() { QFile::remove(settingsFile()); }

    void placementOnScreens_data()
    {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("placed");
        // With the frame margins of 4, 28, 4 and 4 used below, a 1280 by 800 screen leaves the
        // form x from 4 to 1276 and y from 28 to 796, which is 1272 by 768. The expected
        // rectangles follow from these limits.
        const QList<QRect> one{QRect(0, 0, 1280, 800)};
        const QList<QRect> two{QRect(0, 0, 1280, 800), QRect(1280, 0, 1024, 768)};
        QTest::newRow("fits: unchanged") << QRect(300, 100, 364, 411) << one << QRect(300, 100, 364, 411);
        // The right edge would be at 1564; it is moved back to 1276, so x becomes 912 and the size
        // stays.
        QTest::newRow("off to the right") << QRect(1200, 100, 364, 411) << one << QRect(1276 - 364, 100, 364, 411);
        QTest::newRow("above the top: title bar kept on screen") << QRect(300, -50, 364, 411) << one
                                                                 << QRect(300, 28, 364, 411);
        QTest::newRow("larger than the screen") << QRect(0, 0, 3000, 2000) << one << QRect(4, 28, 1272, 768);
        QTest::newRow("on the second screen") << QRect(1400, 100, 364, 411) << two << QRect(1400, 100, 364, 411);
        // The centre decides the screen: 1100 + 182 = 1282 lies past 1280, so the second screen is
        // taken, although the left part is on the first. Its left limit is 1280 + 4 = 1284.
        QTest::newRow("centre on the second screen") << QRect(1100, 100, 364, 411) << two
                                                     << QRect(1284, 100, 364, 411);
        // No screen holds the centre, so the first one in the list is used and the form goes to
        // its bottom right corner, at 912, 385.
        QTest::newRow("beyond every screen") << QRect(5000, 5000, 364, 411) << two << QRect(1276 - 364, 800 - 4 - 411, 364, 411);
        // A placement saved at scale 1 read at scale 2: the screen is half as big.
        QTest::newRow("screen of half the size") << QRect(900, 300, 364, 411) << QList<QRect>{QRect(0, 0, 640, 400)}
                                                 << QRect(636 - 364, 28, 364, 368);
        // Without a screen there is nothing to fit to, and the wanted rectangle comes back as it
        // was.
        QTest::newRow("no screen") << QRect(5000, 5000, 364, 411) << QList<QRect>{} << QRect(5000, 5000, 364, 411);
    }
    void placementOnScreens()
    {
        QFETCH(QRect, wanted);
        QFETCH(QList<QRect>, screens);
        // The margins stand for the window frame around the form, with 28 at the top for the title
        // bar; the rectangles are those of the form without its frame.
        QTEST(PlacementOnScreens(wanted, QMargins(4, 28, 4, 4), screens), "placed");
    }

    // Numbers of any size in the file are outside input: no overflow (the
    // sanitizer build stops at one), and the window lands on a screen.
    void hostileNumbers_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::newRow("largest and smallest int")
            << QByteArray("[Main]\nLeft=2147483647\nTop=2147483647\nWidth=-2147483648\nHeight=2147483647\n");
        QTest::newRow("sizes at the largest int")
            << QByteArray("[Main]\nLeft=-2147483648\nTop=-2147483648\nWidth=2147483647\nHeight=2147483647\n");
        // Only Left cannot be held by an integer type here; the other three numbers are ordinary,
        // so one bad value is met among good ones.
        QTest::newRow("beyond 64 bits") << QByteArray("[Main]\nLeft=99999999999999999999999\nTop=1\nWidth=300\nHeight=300\n");
        QTest::newRow("words") << QByteArray("[Main]\nLeft=left\nTop=top\nWidth=wide\nHeight=high\n");
    }
    void hostileNumbers()
    {
        QFETCH(QByteArray, settings);
        writeSettings(settings);
        QWidget form;
        // A plain geometry to start from, for the rows whose values cannot be read as numbers.
        form.setGeometry(300, 100, 364, 411);
        FormStorage storage(&form, QStringLiteral("Main"), {});
        storage.restore();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The whole form must lie in the available area, not just a part of it; on failure the
        // message gives the geometry it got.
        QVERIFY2(screen.contains(form.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(form.x()).arg(form.y()).arg(form.width()).arg(form.height())));
    }

    // Save, then restore in a new window: the same normal placement, also
    // when the window was closed maximised.
    void normalPlacementRoundTrip_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("normal") << false;
        QTest::newRow("maximised") << true;
    }
    void normalPlacementRoundTrip()
    {
        QFETCH(bool, maximized);
        const QRect placed(120, 90, 400, 300);
        {
            QWidget form;
            auto* loop = new QCheckBox(&form);
            loop->setObjectName(QStringLiteral("CheckBoxLoop"));
            loop->setChecked(true);
            form.setGeometry(placed);
            form.show();
            // The window has to be on screen before it is maximised, so that it has a normal
            // placement to go back to and to save.
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            if (maximized) {
                form.showMaximized();
                // The platform may carry out the change of state later, so the state is polled
                // before saving.
                QTRY_VERIFY(form.isMaximized());
            }
            // The entry names a child by its object name and then the property to keep, so both
            // windows must give their check box the same name.
            FormStorage(&form, QStringLiteral("Main"), {QStringLiteral("CheckBoxLoop.Checked")}).save();
        }
        {
            auto s = openSettings();
            // Read straight from the file: in the maximised row too, Left and Top are 120 and 90,
            // and the state is kept apart under Maximized.
            QCOMPARE(s->value(QStringLiteral("Main/Left")).toInt(), placed.left());
            QCOMPARE(s->value(QStringLiteral("Main/Top")).toInt(), placed.top());
            QCOMPARE(s->value(QStringLiteral("Main/Maximized")).toBool(), maximized);
        }
        QWidget form;
        auto* loop = new QCheckBox(&form);
        loop->setObjectName(QStringLiteral("CheckBoxLoop"));
        // This window starts with another geometry and an unchecked box, so the values checked
        // below can only have come from the store.
        form.setGeometry(300, 100, 364, 411);
        FormStorage(&form, QStringLiteral("Main"), {QStringLiteral("CheckBoxLoop.Checked")}).restore();
        // normalGeometry() is compared because geometry() may be that of the maximised window in
        // the second row.
        QCOMPARE(form.normalGeometry(), placed);
        QCOMPARE(bool(form.windowState() & Qt::WindowMaximized), maximized);
        QVERIFY(loop->isChecked());
    }
};

QTEST_MAIN(TestFormStorage)
#include "test_formstorage.moc"
