// A Video CD's menus as a user meets them, under a real X server with a
// window manager: the disc image on the command line opens on its menu's
// still, at its full size; the digit keys sent through the X server play
// the chosen colour, whose end brings the menu back; Backspace returns from
// a track to the menu; Alt+M turns the menus off and the same disc plays
// its tracks in order, as without menus. Run by check_disc_menus.sh.
#include "platform/application.h"
#include "app/appforms.h"
#include "app/programbody.h"
#include "main/formmain.h"
#include "playback/player.h"
#include "desktopplayer.h"
#include "playerwindow.h"
#include "testsupport.h"
#include "xinput.h"

#include <QApplication>
#include <QScreen>
#include <QSlider>
#include <QtTest>

namespace {
// The menu's still and the colours of the disc's three tracks.
const QRgb menuColour = qRgb(255, 128, 0);
const QRgb trackColours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
} // namespace

class DesktopDiscMenus : public QObject {
    Q_OBJECT
    DesktopPlayer desktop;
    Player* player = nullptr;
    TFormMain* form = nullptr;

    QWidget* moviePage() const { return partOf<QWidget>(form, "TabSheetMovie"); }

    // The colour at the middle of the movie page, as the screen shows it.
    QRgb shown() const
    {
        const QPoint centre = moviePage()->mapToGlobal(moviePage()->rect().center());
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, centre.x() - 2, centre.y() - 2, 5, 5).toImage();
        return shot.isNull() ? 0 : shot.pixel(2, 2);
    }
    bool shows(QRgb colour) const
    {
        return form->Shown().moviePage && isColour(shown(), colour);
    }
    QString what() const
    {
        return QStringLiteral("the page shows %1, the title is \"%2\"")
            .arg(QColor(shown()).name(), form->Shown().title);
    }

private slots:
    void initTestCase()
    {
        desktop.start();
        if (QTest::currentTestFailed())
            return;
        player = desktop.player;
        form = desktop.form;
    }
    void cleanupTestCase()
    {
        desktop.finish();
    }

    void opensOnTheMenusStill()
    {
        QTRY_VERIFY2_WITH_TIMEOUT(shows(menuColour), qPrintable(what()), 20000);
        QCOMPARE(form->Shown().title, QStringLiteral("Menu 1"));
        // A high-resolution still at its own size, scaled to the page.
        QCOMPARE(player->VideoSize(), QSize(704, 576));
        QVERIFY(!partOf<QSlider>(form, "TrackBar")->isEnabled());
    }

    void choicesPlayTheirColoursBackToTheMenu()
    {
        // A click on the picture: the window has the keys.
        QVERIFY(clickOn(moviePage()));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget*>(form), 10000);
        QVERIFY(key(QStringLiteral("2")));
        QTRY_VERIFY2_WITH_TIMEOUT(shows(trackColours[1]), qPrintable(what()), 20000);
        QCOMPARE(form->Shown().title, QStringLiteral("Play list 3"));
        // At its end, the menu again.
        QTRY_VERIFY2_WITH_TIMEOUT(shows(menuColour), qPrintable(what()), 20000);
        QVERIFY(key(QStringLiteral("3")));
        QTRY_VERIFY2_WITH_TIMEOUT(shows(trackColours[2]), qPrintable(what()), 20000);
        // Return from the track: the menu.
        QVERIFY(key(QStringLiteral("BackSpace")));
        QTRY_VERIFY2_WITH_TIMEOUT(shows(menuColour), qPrintable(what()), 20000);
        QCOMPARE(form->Shown().title, QStringLiteral("Menu 1"));
    }

    void withoutMenusTheTracksPlayInOrder()
    {
        QVERIFY(key(QStringLiteral("alt+m")));
        for (int n = 0; n < 3; ++n) {
            QTRY_VERIFY2_WITH_TIMEOUT(shows(trackColours[n]),
                                      qPrintable(QStringLiteral("track %1: ").arg(n + 1) + what()), 20000);
            QCOMPARE(player->CurrentEntry(), n);
        }
        // After the last, the player stops, as at the end of any list.
        QTRY_COMPARE_WITH_TIMEOUT(player->State(), psClosed, 20000);
    }
};

int main(int argc, char** argv)
{
    // The program as its own binary starts, with the disc image on the command line.
    return runDesktopTest<DesktopDiscMenus>(mediaPath("vcd/menu.cue"), argc, argv);
}

#include "desktop_discmenus.moc"
