// The Play command on movie files that are not there: the message when
// BreakOnError asks for it, otherwise the walk on to the next movie.
#include "playerfixture.h"

#include <QCheckBox>
#include <QDir>
#include <QStackedWidget>
#include <QtTest>

class TestPlayerMissing : public QObject {
    Q_OBJECT
    PlayerFixture f;

private slots:
    void initTestCase() { PlayerFixture::initTestCase(); }
    void init() { f.init(); }
    void cleanup() { f.cleanup(); }

    void breakOnErrorShowsThePath_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("plain") << QByteArray("gone.mpg");
        // Placeholders in a path are text, not format.
        QTest::newRow("percent signs") << QByteArray("100%s %d %1.mpg");
    }
    void breakOnErrorShowsThePath()
    {
        QFETCH(QByteArray, name);
        const QByteArray gone = f.missing(name.constData());
        f.load({gone, f.file("b.mpg")});
        f.form->BreakOnError = true;
        f.form->PageControl->setCurrentWidget(f.form->TabSheetMovie);
        f.form->BitBtnPlayClick();
        QCOMPARE(f.boxTexts(), QStringList{QStringLiteral("Can not find/play file \"%1\"").arg(QFile::decodeName(gone))});
        QCOMPARE(f.form->MissingCount, 1);
        QCOMPARE(f.form->CurrentIndex(), 0);
        QCOMPARE(f.form->PlayerState, psClosed);
        QCOMPARE(f.form->PageControl->currentWidget(), f.form->TabSheetPreview);
        QVERIFY(f.mci->commands(MCI_OPEN).isEmpty());
    }

    void folderIsNoMovieFile()
    {
        const QByteArray folder = QFile::encodeName(f.dir->path()) + "/folder.mpg";
        QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
        f.load({folder});
        f.form->BreakOnError = true;
        f.form->BitBtnPlayClick();
        QCOMPARE(f.form->MissingCount, 1);
        QVERIFY(f.mci->commands(MCI_OPEN).isEmpty());
    }

    void walksOnToTheNextExistingMovie()
    {
        const QByteArray b = f.file("b.mpg");
        f.load({f.missing("a.mpg"), b});
        f.form->BitBtnPlayClick();
        QCOMPARE(f.form->CurrentIndex(), 1);
        QCOMPARE(f.form->PlayerState, psPlaying);
        QCOMPARE(f.mci->commands(MCI_OPEN).value(0).element, b);
        QCOMPARE(f.form->MissingCount, 0);   // back to 0 after a successful open
        QVERIFY(PlayerFixture::boxes().isEmpty());
    }

    void loopedListAllMissingGivesUp()
    {
        f.load({f.missing("a.mpg"), f.missing("b.mpg"), f.missing("c.mpg")});
        f.form->CheckBoxLoop->setChecked(true);
        f.form->BitBtnPlayClick();
        QCOMPARE(f.form->CurrentIndex(), 2);   // three files tried, no fourth
        QCOMPARE(f.form->MissingCount, 0);
        QCOMPARE(f.form->PlayerState, psClosed);
        QVERIFY(f.mci->commands(MCI_OPEN).isEmpty());
        QVERIFY(PlayerFixture::boxes().isEmpty());
    }

    void unloopedListStopsAtTheLast()
    {
        const QByteArray a = f.file("a.mpg");
        f.load({a, f.missing("b.mpg"), f.missing("c.mpg")});
        f.form->SelectMovie(1);
        f.form->BitBtnPlayClick();
        QCOMPARE(f.form->CurrentIndex(), 2);
        QCOMPARE(f.form->MissingCount, 2);   // kept: no success, not the whole list
        QCOMPARE(f.form->PlayerState, psClosed);
        QVERIFY(f.mci->commands(MCI_OPEN).isEmpty());

        // The count goes on from there and returns to 0 at the next success.
        f.form->SelectMovie(0);
        f.form->BitBtnPlayClick();
        QCOMPARE(f.form->PlayerState, psPlaying);
        QCOMPARE(f.form->MissingCount, 0);
    }

    void longRunOfMissingFiles()
    {
        // A list from a disc that is not there: thousands of missing files in a row.
        QList<QByteArray> names;
        for (int i = 0; i < 3000; ++i)
            names << f.missing(QByteArray::number(i).append(".mpg").constData());
        const QByteArray last = f.file("last.mpg");
        names << last;
        f.load(names);
        f.form->BitBtnPlayClick();
        QCOMPARE(f.form->CurrentIndex(), 3000);
        QCOMPARE(f.form->PlayerState, psPlaying);
        QCOMPARE(f.mci->commands(MCI_OPEN).value(0).element, last);
    }
};

QTEST_MAIN(TestPlayerMissing)
#include "test_player_missing.moc"
