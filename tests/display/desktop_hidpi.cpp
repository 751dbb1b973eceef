// The main window on a screen of any scale, under a real X server and a
// window manager, the zoom chosen from the pop-up menu with the mouse and a
// key: at every step each control of the window is readable (none over
// another, each as large as it needs, the track bar there) and the picture
// is the movie's size in window units, so its physical size on the screen
// is that times the scale, centred where the page is wider. Run by
// check_hidpi.sh at scale 1 and 2 (QT_SCALE_FACTOR).
#include "platform/application.h"
#include "app/appforms.h"
#include "app/programbody.h"
#include "main/formmain.h"
#include "playback/player.h"
#include "playback/video/videosurface.h"
#include "widgets/messagebox.h"
#include "desktopplayer.h"
#include "playerwindow.h"
#include "testsupport.h"
#include "xinput.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyleHints>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {
// The rectangle of what is not black inside `area` of the screen, in the
// screen's own pixels relative to the area's corner.
QRect drawnPart(const QImage& screen, const QRect& area)
{
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = screen.pixel(x, y);
            if (std::max({qRed(p), qGreen(p), qBlue(p)}) < 40)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (right < 0)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom)).translated(-area.topLeft());
}

bool near(int got, int want)
{
    return std::abs(got - want) <= 2;
}
} // namespace

class DesktopHiDpi : public QObject {
    Q_OBJECT
    DesktopPlayer desktop;
    Player* player = nullptr;
    TFormMain* form = nullptr;
    int framesShown = 0;

    QWidget* part(const char* name) const { return partOf<QWidget>(form, name); }
    QWidget* moviePage() const { return part("TabSheetMovie"); }

    // The controls a person reads or uses, as they stand in the window now.
    QList<QWidget*> controls() const
    {
        QList<QWidget*> all;
        for (const char* name : {"LabelTitle", "LabelDuration", "LabelCurrent", "LabelPositions", "BitBtnPlay",
                                 "BitBtnPause", "BitBtnStop", "BitBtnPrior", "BitBtnNext", "BitBtnOpen",
                                 "BitBtnVideoCD", "TrackBar", "CheckBoxFullScreen", "CheckBoxLoop", "CheckBoxOnTop",
                                 "CheckBoxShuffle"})
            all << part(name);
        all.erase(std::remove_if(all.begin(), all.end(), [this](QWidget* w) { return !w->isVisibleTo(form); }), all.end());
        return all;
    }
    QRect inWindow(QWidget* w) const { return QRect(w->mapTo(form, QPoint(0, 0)), w->size()); }

    // Why the controls are not all readable, or nothing.
    QString unreadable() const
    {
        QStringList faults;
        const QList<QWidget*> shown = controls();
        for (int i = 0; i < shown.size(); ++i) {
            QWidget* w = shown[i];
            const QRect r = inWindow(w);
            if (!form->rect().contains(r))
                faults << w->objectName() + QStringLiteral(" is not inside the window");
            for (int j = i + 1; j < shown.size(); ++j)
                if (r.intersects(inWindow(shown[j])))
                    faults << w->objectName() + QStringLiteral(" overlaps ") + shown[j]->objectName();
            auto* button = qobject_cast<QPushButton*>(w);
            const QSize needs = button ? button->iconSize() : w->minimumSizeHint();
            if (w->width() < needs.width() || w->height() < needs.height())
                faults << QStringLiteral("%1 is %2x%3, needs %4x%5").arg(w->objectName()).arg(w->width()).arg(w->height())
                              .arg(needs.width()).arg(needs.height());
            if (auto* label = qobject_cast<QLabel*>(w); label && w != part("LabelTitle")
                && label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width())
                faults << w->objectName() + QStringLiteral(" cuts its text '") + label->text() + QLatin1Char('\'');
        }
        if (QWidget* bar = part("TrackBar"); bar->width() < bar->minimumSizeHint().width())
            faults << QStringLiteral("the track bar is hidden");
        return faults.join(QStringLiteral("; "));
    }

private slots:
    void initTestCase()
    {
        desktop.start();
        if (QTest::currentTestFailed())
            return;
        player = desktop.player;
        form = desktop.form;
        connect(partOf<VideoSurface>(form, "MovieSurface"), &VideoSurface::frameShown, this, [this] { ++framesShown; });
        QTRY_VERIFY_WITH_TIMEOUT(framesShown > 2, 20000);
        // The clip is still, so that the picture can be measured.
        form->BitBtnPauseClick();
        QCOMPARE(player->State(), psPaused);
    }

    void cleanupTestCase()
    {
        desktop.finish();
    }

    // Started after a run on a screen of another scale that ended at 100%:
    // the window comes back with the movie's page at 100%.
    void startsWithThePageOfLastTime()
    {
        QCOMPARE(moviePage()->size(), QSize(352, 288));
    }

    void zoomSteps_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("percent");
        QTest::newRow("50%") << "5" << 50;
        QTest::newRow("75%") << "7" << 75;
        QTest::newRow("150%") << "0" << 150;
        QTest::newRow("200%") << "2" << 200;
        QTest::newRow("100%") << "1" << 100;
    }
    void zoomSteps()
    {
        QFETCH(QString, key);
        QFETCH(int, percent);
        const QSize picture(352 * percent / 100, 288 * percent / 100);
        QVERIFY(clickOn(moviePage(), 3));
        QMenu* menu = form->PictureMenu();
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible() && menu->windowHandle()->isExposed(), 10000);
        QVERIFY(xdotool({QStringLiteral("key"), key}));
        QTRY_COMPARE_WITH_TIMEOUT(moviePage()->height(), picture.height(), 10000);
        const int frame = form->width() - moviePage()->width();
        const int page = std::max(picture.width(), form->minimumWidth() - frame);
        QTRY_COMPARE_WITH_TIMEOUT(moviePage()->width(), page, 10000);
        QCOMPARE(form->width(), std::max(form->minimumWidth(), picture.width() + frame));
        const QString fault = unreadable();
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        // The picture, measured on the screen in its own pixels.
        const qreal ratio = form->devicePixelRatioF();
        const QRect pageArea(moviePage()->mapToGlobal(QPoint(0, 0)) * ratio, moviePage()->size() * ratio);
        QRect drawn;
        QTRY_VERIFY_WITH_TIMEOUT(
            (drawn = drawnPart(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), pageArea),
             near(drawn.width(), int(std::lround(picture.width() * ratio)))
                 && near(drawn.height(), int(std::lround(picture.height() * ratio)))),
            10000);
        QVERIFY2(near(drawn.x(), (pageArea.width() - drawn.width()) / 2),
                 qPrintable(QStringLiteral("the picture stands at %1 on a page %2 wide").arg(drawn.x()).arg(pageArea.width())));
        const QString folder = qEnvironmentVariable("MERLO_SHOTS");
        if (!folder.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QStringLiteral("%1/hidpi-%2-%3.png").arg(folder).arg(ratio).arg(percent));
    }

    // Made narrower through the window manager, as with the mouse: it stops
    // where the controls need it to.
    void neverNarrowerThanItsControls()
    {
        const QString id = QString::number(form->winId());
        QVERIFY(xdotool({QStringLiteral("windowsize"), id, QStringLiteral("60"),
                         QString::number(int(form->height() * form->devicePixelRatioF()))}));
        QTest::qWait(500);
        QTRY_COMPARE_WITH_TIMEOUT(form->width(), form->minimumWidth(), 5000);
        const QString fault = unreadable();
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // Back to 100% for the placement that is stored.
        QVERIFY(clickOn(moviePage(), 3));
        QMenu* menu = form->PictureMenu();
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible() && menu->windowHandle()->isExposed(), 10000);
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("1")}));
        QTRY_COMPARE_WITH_TIMEOUT(moviePage()->size(), QSize(352, 288), 10000);
    }
};

int main(int argc, char** argv)
{
    // The program as its own binary starts, with the clip whose quarters differ.
    return runDesktopTest<DesktopHiDpi>(mediaPath("quadrants.mpg"), argc, argv);
}

#include "desktop_hidpi.moc"
