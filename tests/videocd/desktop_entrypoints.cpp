// The entry points of a Video CD as a user meets them, under a real X server
// with a window manager: the disc image on the command line plays, a click
// on the picture gives the window the keys, Page Down and Page Up sent
// through the X server step over the entry points, and the picture's pop-up
// menu, opened with the right button, lists them and goes to the one
// clicked. Run by check_entry_points.sh.
#include "platform/application.h"
#include "app/appforms.h"
#include "app/programbody.h"
#include "main/formmain.h"
#include "playback/player.h"
#include "widgets/messagebox.h"
#include "desktopplayer.h"
#include "playerwindow.h"
#include "testsupport.h"
#include "xinput.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QStyleHints>
#include <QWindow>
#include <QtTest>

namespace {
bool shownOnScreen(QWidget* menu)
{
    return QTest::qWaitFor([menu] { return menu->isVisible() && menu->windowHandle() && menu->windowHandle()->isExposed(); },
                           10000);
}

// The colours of the made clips' seconds (the first track starts red).
const QRgb secondColours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(255, 0, 255),
                              qRgb(0, 255, 255), qRgb(255, 255, 255)};
} // namespace

class DesktopEntryPoints : public QObject {
    Q_OBJECT
    DesktopPlayer desktop;
    Player* player = nullptr;
    TFormMain* form = nullptr;

    QWidget* moviePage() const { return partOf<QWidget>(form, "TabSheetMovie"); }
    QMenu* entryMenu() const { return partOf<QMenu>(form, "MenuItemEntryPoints"); }

    // The screen shows the first track's picture of that second.
    bool screenShowsSecond(int second) const
    {
        const QPoint centre = moviePage()->mapToGlobal(moviePage()->rect().center());
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, centre.x() - 2, centre.y() - 2, 5, 5).toImage();
        return !shot.isNull() && isColour(shot.pixel(2, 2), secondColours[second % 7]);
    }

    // Within a second of placeMs, its picture on the screen.
    bool landed(std::uint32_t placeMs) const
    {
        const std::uint32_t at = player->PositionMs();
        return at + 50 >= placeMs && at < placeMs + 1000 && screenShowsSecond(int(placeMs / 1000));
    }

private slots:
    void initTestCase()
    {
        desktop.start();
        if (QTest::currentTestFailed())
            return;
        player = desktop.player;
        form = desktop.form;
        // Paused at once, before the six-second track ends: only the keys
        // and the menu move it from here on.
        player->Pause();
        QCOMPARE(player->State(), psPaused);
        QTRY_VERIFY_WITH_TIMEOUT(player->EntryPoints().size() == 2, 30000);
    }
    void cleanupTestCase()
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        desktop.finish();
    }

    void keysStepOverTheEntryPoints()
    {
        // A click on the picture: the window has the keys.
        QVERIFY(clickOn(moviePage()));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget*>(form), 10000);
        player->SeekTo(0);
        QTRY_VERIFY_WITH_TIMEOUT(landed(0), 10000);
        const std::pair<const char*, std::uint32_t> steps[] = {
            {"Page_Down", 2000}, {"Page_Down", 4000}, {"Page_Up", 2000}, {"Page_Up", 0}, {"Page_Down", 2000}};
        for (const auto& [keys, place] : steps) {
            QVERIFY(key(QString::fromLatin1(keys)));
            QTRY_VERIFY2_WITH_TIMEOUT(landed(place), qPrintable(QStringLiteral("%1 to %2 ms: at %3 ms")
                                                                    .arg(QLatin1String(keys)).arg(place)
                                                                    .arg(player->PositionMs())),
                                      10000);
        }
    }

    void menuGoesToTheEntryPoint()
    {
        QVERIFY(clickOn(moviePage(), 3));
        QVERIFY(shownOnScreen(form->PictureMenu()));
        QVERIFY(entryMenu()->menuAction()->isVisible());
        // Its accelerator opens the submenu.
        QVERIFY(key(QStringLiteral("e")));
        QVERIFY(shownOnScreen(entryMenu()));
        QList<QAction*> items = entryMenu()->actions();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[1]->text(), QStringLiteral("Entry 2  0:00:04"));
        const QRect item = entryMenu()->actionGeometry(items[1]);
        QVERIFY(clickAt(entryMenu()->mapToGlobal(item.center())));
        QTRY_VERIFY(!form->PictureMenu()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(landed(4000), 10000);
    }

    void pastTheLastTheNextMovie()
    {
        QVERIFY(key(QStringLiteral("Page_Down")));
        QTRY_COMPARE(player->CurrentEntry(), 1);
        QVERIFY(player->EntryPoints().isEmpty());
    }
};

int main(int argc, char** argv)
{
    // The program as its own binary starts, with the disc image on the command line.
    return runDesktopTest<DesktopEntryPoints>(mediaPath("vcd/entries.cue"), argc, argv);
}

#include "desktop_entrypoints.moc"
