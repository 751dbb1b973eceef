// Movies whose length the engine cannot tell, played by the whole program
// under a real X server with the real movie devices. Run by
// check_unknown_length.sh, which makes the movies and the list and names the
// list in MERLO_LIST; the program starts with it on its command line.
#include "platform/application.h"
#include "app/appforms.h"
#include "app/programbody.h"
#include "main/formmain.h"
#include "playback/player.h"
#include "widgets/messagebox.h"
#include "desktopplayer.h"
#include "playerwindow.h"
#include "testsupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QSlider>
#include <QWindow>
#include <QtTest>

#include <algorithm>

class DesktopUnknownLength : public QObject {
    Q_OBJECT
    DesktopPlayer desktop;
    Player* player = nullptr;
    TFormMain* form = nullptr;

    // Watches entry `index` while it plays: the furthest second the track
    // bar showed, and whether its range ever fell short of the thumb or
    // the two labels told different times. Returns once another entry plays
    // or the time is up.
    struct Watched {
        int furthest = -1;
        bool thumbInsideRange = true;
        bool labelsAgree = true;
    };
    Watched watch(int index, int ms)
    {
        Watched w;
        const QDeadlineTimer deadline(ms);
        while (player->CurrentEntry() == index && !deadline.hasExpired()) {
            if (player->State() == psPlaying) {
                const MainWindowShown shown = form->Shown();
                w.furthest = std::max(w.furthest, shown.trackPosition);
                w.thumbInsideRange = w.thumbInsideRange && shown.trackPosition <= shown.trackMaximum;
                w.labelsAgree = w.labelsAgree && shown.duration == shown.current;
            }
            QTest::qWait(100);
        }
        return w;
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

    // The list: the 5 s picture stream without its container, the same
    // movie followed by 20 MB of zeros, then a 3 s clip of known length.
    // Each of the first two plays to its end, its track bar growing with
    // the place played, and the list moves on when the engine ends it.
    void eachPlaysToItsEndAndTheListMovesOn()
    {
        QCOMPARE(player->Movies().MovieCount(), 3);
        for (int index : {0, 1}) {
            QTRY_COMPARE_WITH_TIMEOUT(player->CurrentEntry(), index, 20000);
            const Watched w = watch(index, 30000);
            QCOMPARE(player->CurrentEntry(), index + 1);
            QVERIFY2(w.furthest >= 4, qPrintable(QStringLiteral("entry %1 got to %2 s").arg(index).arg(w.furthest)));
            QVERIFY(w.thumbInsideRange);
            QVERIFY(w.labelsAgree);
        }
        // A known length gives the whole range from the start.
        QTRY_COMPARE_WITH_TIMEOUT(player->State(), psPlaying, 10000);
        QCOMPARE(form->Shown().trackMaximum, 3);
        QCOMPARE(form->Shown().duration, QStringLiteral("0:00:03"));
    }

    // A movie followed by a 20 GB tail of zeros (taking no room): it plays,
    // its track bar growing; the engine would take minutes to read to its end.
    void playsBeforeASparseTail()
    {
        QCOMPARE(player->Movies().MovieCount(), 1);
        const Watched w = watch(0, 8000);
        QCOMPARE(player->CurrentEntry(), 0);
        QCOMPARE(player->State(), psPlaying);
        QVERIFY2(w.furthest >= 5, qPrintable(QString::number(w.furthest)));
        QVERIFY(w.thumbInsideRange);
        QCOMPARE(form->Shown().trackMaximum, form->Shown().trackPosition);
    }
};

int main(int argc, char** argv)
{
    // The program as its own binary starts, with the list on the command line.
    return runDesktopTest<DesktopUnknownLength>(qgetenv("MERLO_LIST"), argc, argv);
}

#include "desktop_unknownlength.moc"
