// Movies whose length the engine cannot tell, played by the whole program
// under a real X server with the real movie devices. Run by
// check_unknown_length.sh, which makes the movies and the list and names the
// list in MERLO_LIST; the program starts with it on its command line.
#include "platform/application.h"
#include "app/appforms.h"
#include "app/programbody.h"
#include "main/formmain.h"
#include "widgets/messagebox.h"
#include "desktopplayer.h"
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
    TFormMain* form = nullptr;
    DesktopPlayer player;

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
        while (form->CurrentIndex() == index && !deadline.hasExpired()) {
            if (form->PlayerState == psPlaying) {
                w.furthest = std::max(w.furthest, form->TrackBar->value());
                w.thumbInsideRange = w.thumbInsideRange && form->TrackBar->value() <= form->TrackBar->maximum();
                w.labelsAgree = w.labelsAgree && form->LabelDuration->text() == form->LabelCurrent->text();
            }
            QTest::qWait(100);
        }
        return w;
    }

private slots:
    void initTestCase()
    {
        player.start();
        if (QTest::currentTestFailed())
            return;
        form = player.form;
    }

    void cleanupTestCase()
    {
        player.finish();
    }

    // The list: the 5 s picture stream without its container, the same
    // movie followed by 20 MB of zeros, then a 3 s clip of known length.
    // Each of the first two plays to its end, its track bar growing with
    // the place played, and the list moves on when the engine ends it.
    void eachPlaysToItsEndAndTheListMovesOn()
    {
        QCOMPARE(form->MovieCount(), 3);
        for (int index : {0, 1}) {
            QTRY_COMPARE_WITH_TIMEOUT(form->CurrentIndex(), index, 20000);
            const Watched w = watch(index, 30000);
            QCOMPARE(form->CurrentIndex(), index + 1);
            QVERIFY2(w.furthest >= 4, qPrintable(QStringLiteral("entry %1 got to %2 s").arg(index).arg(w.furthest)));
            QVERIFY(w.thumbInsideRange);
            QVERIFY(w.labelsAgree);
        }
        // A known length gives the whole range from the start.
        QTRY_COMPARE_WITH_TIMEOUT(form->PlayerState, psPlaying, 10000);
        QCOMPARE(form->TrackBar->maximum(), 3);
        QCOMPARE(form->LabelDuration->text(), QStringLiteral("0:00:03"));
    }

    // A movie followed by a 20 GB tail of zeros (taking no room): it plays,
    // its track bar growing; the engine would take minutes to read to its end.
    void playsBeforeASparseTail()
    {
        QCOMPARE(form->MovieCount(), 1);
        const Watched w = watch(0, 8000);
        QCOMPARE(form->CurrentIndex(), 0);
        QCOMPARE(form->PlayerState, psPlaying);
        QVERIFY2(w.furthest >= 5, qPrintable(QString::number(w.furthest)));
        QVERIFY(w.thumbInsideRange);
        QCOMPARE(form->TrackBar->maximum(), form->TrackBar->value());
    }
};

int main(int argc, char** argv)
{
    // The program as its own binary starts, with the list on the command line.
    return runDesktopTest<DesktopUnknownLength>(qgetenv("MERLO_LIST"), argc, argv);
}

#include "desktop_unknownlength.moc"
