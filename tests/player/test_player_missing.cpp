// The Play command on movie files that are not there: the message when
// BreakOnError asks for it, otherwise the walk on to the next movie.
#include "playerfixture.h"

#include "model/moviepaths.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QDir>
#include <QStackedWidget>
#include <QtTest>

// Feeds the player lists that mix temporary files with paths where no file exists, gives Play, and
// compares the outcome with the device commands recorded in f.mci. An empty record of MCI_OPEN is
// the proof that nothing was opened, while CurrentEntry and MissingCount tell how far the walk
// went. BreakOnError decides between the two paths through the tests: a message at the missing
// file, or a silent move to a later entry. It has to be set before Play, and the list has to be
// loaded before an entry is selected.
class TestPlayerMissing : public QObject {
    Q_OBJECT
    PlayerFixture f;

private slots:
    void initTestCase() { PlayerFixture::initTestCase(); }
    // Qt Test calls init and cleanup around every data row, not just once per test function, so a
    // row starts from a fixture that was set up anew.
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
        // The second entry exists on purpose: if the player walked on in spite of BreakOnError,
        // the current entry would be 1 and an open would be recorded.
        f.load({gone, f.file("b.mpg")});
        f.player->SetBreakOnError(true);
        // Brings the movie page to the front first, so that finding TabSheetPreview in front at
        // the end proves a switch made by Play.
        partOf<QStackedWidget>(f.form, "PageControl")->setCurrentWidget(partOf<QWidget>(f.form, "TabSheetMovie"));
        f.play();
        // arg() replaces the %1 of the template once and does not scan the inserted text, so the
        // %1 in the second row's name stays in the expected message. Comparing with a list of one
        // string also rules out a second box.
        QCOMPARE(f.boxTexts(), QStringList{QStringLiteral("Can not find/play file \"%1\"").arg(QFile::decodeName(gone))});
        QCOMPARE(f.player->MissingCount(), 1);
        QCOMPARE(f.player->CurrentEntry(), 0);
        QCOMPARE(f.player->State(), psClosed);
        QCOMPARE(partOf<QStackedWidget>(f.form, "PageControl")->currentWidget(), partOf<QWidget>(f.form, "TabSheetPreview"));
        QVERIFY(f.mci->commands(MCI_OPEN).isEmpty());
    }

    // Which file an entry names: its bytes as they are (no text round trip),
    // and, for an entry of a list written on Windows, the same path with
    // "/" for "\\" and the drive at the folder the entry was resolved in.
    void entryNamesTheFile_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<QByteArray>("opened");   // empty: missing
        QTest::newRow("not UTF-8") << QByteArray("lat\xe9.mpg") << QByteArrayList{"lat\xe9.mpg"}
                                   << QByteArray("lat\xe9.mpg");
        // C3 A9 is the UTF-8 form of the letter that E9 stands for in Latin-1. The two names look
        // alike but differ in bytes, so the entry counts as missing.
        QTest::newRow("not UTF-8, other bytes only") << QByteArray("lat\xe9.mpg") << QByteArrayList{"lat\xc3\xa9.mpg"}
                                                     << QByteArray();
        QTest::newRow("blanks, quotes, markup") << QByteArray("a \"b\" <i>c</i>, d.mpg")
                                               << QByteArrayList{"a \"b\" <i>c</i>, d.mpg"}
                                               << QByteArray("a \"b\" <i>c</i>, d.mpg");
        // With the backslashes turned this reads lists/../clips/a.mpg. The row creates no lists
        // folder, so the ".." has to be resolved in the text of the path, which gives clips/a.mpg.
        QTest::newRow("backslashes, up a folder") << QByteArray("lists/..\\clips\\a.mpg")
                                                  << QByteArrayList{"clips/a.mpg"} << QByteArray("clips/a.mpg");
        // The entry lies in lists/, so "D:" gives way to that folder: lists/ plus clips/b.mpg.
        QTest::newRow("drive letter: the list's folder") << QByteArray("lists/D:\\clips\\b.mpg")
                                                         << QByteArrayList{"lists/clips/b.mpg"}
                                                         << QByteArray("lists/clips/b.mpg");
        // The entry stands for lists/none/c.mpg. The file one folder higher, none/c.mpg, must not
        // be taken in its place.
        QTest::newRow("drive letter, nothing there") << QByteArray("lists/E:\\none\\c.mpg")
                                                     << QByteArrayList{"none/c.mpg"} << QByteArray();
        // Both readings exist on disk here, and the name taken literally wins over the one with
        // the backslash turned into a slash.
        QTest::newRow("a backslash that is part of the name")
            << QByteArray("odd\\name.mpg") << QByteArrayList{"odd\\name.mpg", "odd/name.mpg"}
            << QByteArray("odd\\name.mpg");
    }
    void entryNamesTheFile()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QByteArrayList, files);
        QFETCH(QByteArray, opened);
        const QByteArray root = QFile::encodeName(f.dir->path()) + '/';
        for (const QByteArray& name : files) {
            // mkpath() also succeeds for a folder that is already there, so names directly under
            // root need no special case.
            QVERIFY(QDir().mkpath(QFile::decodeName(PathFolderPart(root + name))));
            writeTestFile(root + name, "movie");
        }
        f.load({root + entry});
        // Ends Play at the missing file, where the count is still 1.
        f.player->SetBreakOnError(true);
        f.play();
        if (opened.isEmpty()) {
            QVERIFY(f.mci->commands(MCI_OPEN).isEmpty());
            QCOMPARE(f.player->MissingCount(), 1);
        } else {
            // value(0) gives a default record when nothing was opened, so that case fails the
            // comparison instead of reading past the end of the list.
            QCOMPARE(f.mci->commands(MCI_OPEN).value(0).element, root + opened);
            QCOMPARE(f.player->State(), psPlaying);
        }
        // The entry itself keeps its bytes.
        QCOMPARE(f.player->Movies().GetMovieField(0, mfFile), root + entry);
    }

    // A file name in a message is text, never markup.
    void messageShowsNamesAsPlainText()
    {
        const QByteArray gone = f.missing("<b>bold</b> & <i>x</i>.mpg");
        f.load({gone});
        f.player->SetBreakOnError(true);
        // Takes the fixture's hook away so that a real QMessageBox appears, as its text format can
        // be read only from the widget.
        MessageBox::setHook({});
        // Starts with a value other than the expected one, so the test fails if no box was ever
        // seen.
        Qt::TextFormat format = Qt::RichText;
        QString shown;
        QTimer poll;
        // The box is answered from a timer because Play waits in it. Without accept() the test
        // would hang there.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    format = box->textFormat();
                    shown = box->text();
                    box->accept();
                }
        });
        poll.start(10);
        f.play();
        poll.stop();
        // Put back before the comparisons: a failing QCOMPARE returns from the function at once,
        // and later tests read their messages through this hook.
        PlayerFixture::installHook();
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(shown, QStringLiteral("Can not find/play file \"%1\"").arg(QFile::decodeName(gone)));
    }

    // The walk lets the window answer: a Stop or a close given meanwhile
    // ends it where it stands.
    void userEndsALongWalk_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("stop") << QStringLiteral("stop");
        QTest::newRow("close") << QStringLiteral("close");
        QTest::newRow("next") << QStringLiteral("next");
    }
    void userEndsALongWalk()
    {
        QFETCH(QString, command);
        // Large enough that the walk is still going on when the window gets to handle events.
        const int count = 100000;
        QList<QByteArray> names;
        names.reserve(count + 1);
        for (int i = 0; i < count; ++i)
            names << f.missing("m").append(QByteArray::number(i)).append(".mpg");
        // The one file that exists, at index 100000. A walk that ignored the command would reach
        // it and open it.
        names << f.file("last.mpg");
        f.load(names);
        f.form->show();
        int walkedTo = -1;
        // Queued before Play, so it runs as soon as the walk lets events through. Run after the
        // walk instead, it would see entry 100000 and fail the check against count.
        QTimer::singleShot(0, f.form, [&] {
            walkedTo = f.player->CurrentEntry();
            if (command == QLatin1String("stop"))
                f.form->BitBtnStopClick();
            else if (command == QLatin1String("close"))
                f.form->close();
            else
                f.form->BitBtnSkipClick(partOf<QPushButton>(f.form, "BitBtnNext"));
        });
        f.play();
        QVERIFY2(walkedTo >= 0, "the window never answered during the walk");
        QVERIFY(walkedTo < count);
        QCOMPARE(f.player->State(), psClosed);
        QVERIFY(f.mci->commands(MCI_OPEN).isEmpty());
        QVERIFY(f.player->CurrentEntry() < count);
        // The window shows where the walk stopped.
        QCOMPARE(f.form->Shown().positions,
                 QStringLiteral("%1/%2").arg(f.player->CurrentEntry() + 1).arg(count + 1));
    }

    void folderIsNoMovieFile()
    {
        // The path exists and ends in .mpg, but a folder has to count as missing just like a path
        // with nothing there.
        const QByteArray folder = QFile::encodeName(f.dir->path()) + "/folder.mpg";
        QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
        f.load({folder});
        f.player->SetBreakOnError(true);
        f.play();
        QCOMPARE(f.player->MissingCount(), 1);
        QVERIFY(f.mci->commands(MCI_OPEN).isEmpty());
    }

    void walksOnToTheNextExistingMovie()
    {
        const QByteArray b = f.file("b.mpg");
        f.load({f.missing("a.mpg"), b});
        f.play();
        QCOMPARE(f.player->CurrentEntry(), 1);
        QCOMPARE(f.player->State(), psPlaying);
        // The first open recorded is already b, so no open was tried on the missing a.
        QCOMPARE(f.mci->commands(MCI_OPEN).value(0).element, b);
        QCOMPARE(f.player->MissingCount(), 0);   // back to 0 after a successful open
        QVERIFY(PlayerFixture::boxes().isEmpty());
    }

    void loopedListAllMissingGivesUp()
    {
        f.load({f.missing("a.mpg"), f.missing("b.mpg"), f.missing("c.mpg")});
        partOf<QCheckBox>(f.form, "CheckBoxLoop")->setChecked(true);
        f.play();
        QCOMPARE(f.player->CurrentEntry(), 2);   // three files tried, no fourth
        // The count is back at 0 although nothing opened, because the whole list was tried. When
        // the walk covers just part of a list, as in the next test, the count is kept.
        QCOMPARE(f.player->MissingCount(), 0);
        QCOMPARE(f.player->State(), psClosed);
        QVERIFY(f.mci->commands(MCI_OPEN).isEmpty());
        QVERIFY(PlayerFixture::boxes().isEmpty());
    }

    void unloopedListStopsAtTheLast()
    {
        const QByteArray a = f.file("a.mpg");
        f.load({a, f.missing("b.mpg"), f.missing("c.mpg")});
        // Starts behind the existing a.mpg, so two of the three entries are tried: b and c.
        f.player->SelectMovie(1);
        f.play();
        QCOMPARE(f.player->CurrentEntry(), 2);
        QCOMPARE(f.player->MissingCount(), 2);   // kept: no success, not the whole list
        QCOMPARE(f.player->State(), psClosed);
        QVERIFY(f.mci->commands(MCI_OPEN).isEmpty());

        // The count goes on from there and returns to 0 at the next success.
        f.player->SelectMovie(0);
        f.play();
        QCOMPARE(f.player->State(), psPlaying);
        QCOMPARE(f.player->MissingCount(), 0);
    }

    void longRunOfMissingFiles()
    {
        // A list from a disc that is not there: thousands of missing files in a row.
        QList<QByteArray> names;
        // Entries 0 to 2999 are missing and last.mpg gets index 3000; a single Play has to get
        // through them all.
        for (int i = 0; i < 3000; ++i)
            names << f.missing(QByteArray::number(i).append(".mpg").constData());
        const QByteArray last = f.file("last.mpg");
        names << last;
        f.load(names);
        f.play();
        QCOMPARE(f.player->CurrentEntry(), 3000);
        QCOMPARE(f.player->State(), psPlaying);
        QCOMPARE(f.mci->commands(MCI_OPEN).value(0).element, last);
    }
};

// Supplies main() with a QApplication. The .moc file has to be included below because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_MAIN(TestPlayerMissing)
#include "test_player_missing.moc"
