// Movie lists too large to read at once: the main window reads them on a
// thread of its own, goes on answering meanwhile, and adds them where a
// synchronous add would have, in the order the adds were asked for.
#include "platform/application.h"
#include "main/formmain.h"
#include "model/moviepaths.h"
#include "scripteddevice.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class TestListLoading : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<ScriptedMci> mci;
    QByteArray folder;   // a name with a space, quotes and a byte that is not UTF-8
    QByteArray large;    // a list of more than LargeListBytes
    QByteArray small;    // a list of two entries
    QByteArray first;    // the large list's first movie, which exists

    QList<QByteArray> linesOf(const TFormMain& form) const { return form.model.Lines(); }

    // What a synchronous add of names gives, from the test's folder.
    QList<QByteArray> addedAtOnce(const QList<QByteArray>& names, bool changeDir)
    {
        const QByteArray here = CurrentDirectory();
        MovieListModel model;
        model.AddMovies(names, changeDir);
        const QList<QByteArray> lines = model.Lines();
        chdir(here.constData());
        return lines;
    }

    TFormMain* newForm()
    {
        auto* form = new TFormMain();
        form->Timer->stop();
        form->TimerOpen->stop();
        form->DeviceName = "Scripted";
        return form;
    }

private slots:
    void initTestCase()
    {
        isolateUserFolders();
        mci = std::make_unique<ScriptedMci>("Scripted");
        folder = QFile::encodeName(dir.path()) + "/lists \"q\" \xe9";
        QVERIFY(::mkdir(folder.constData(), 0755) == 0);
        QVERIFY(::mkdir((folder + "/movies").constData(), 0755) == 0);
        first = folder + "/movies/first movie.mpg";
        writeTestFile(first, {});
        // Lines a naive reader gets wrong: a byte-order mark, quoted fields
        // holding commas and doubled quotes, CR alone and LF alone as line
        // ends, blank fields, entries that climb out with "..".
        QByteArray text = "\xEF\xBB\xBF\"movies/first movie.mpg\",\"First, \"\"the\"\" one\"\r\n";
        for (int i = 0; text.size() <= TFormMain::LargeListBytes; ++i) {
            const QByteArray n = QByteArray::number(i);
            text += "movies/m" + n + ".mpg,\"Title, " + n + "\",covers/../c" + n + ".jpg,0:00:01,\r";
            text += "\" spaced " + n + ".mpg\",,\r\n";
            text += "../up " + n + ".mpg\n";
        }
        large = folder + "/large.mls";
        writeTestFile(large, text);
        small = folder + "/small.mls";
        writeTestFile(small, "s1.mpg\r\n/abs/s2.mpg,\"S, two\"\r\n");
    }
    void cleanupTestCase() { mci.reset(); }

    void cleanup() { delete FormMain; }

    // The window answers while the list is read, and gets it as a
    // synchronous add would have given it; `then` runs once, after it.
    void largeListArrivesWhileTheWindowAnswers_data()
    {
        QTest::addColumn<bool>("changeDir");
        QTest::newRow("against the list's folder") << true;
        QTest::newRow("against the current folder") << false;
    }
    void largeListArrivesWhileTheWindowAnswers()
    {
        QFETCH(bool, changeDir);
        const QList<QByteArray> expected = addedAtOnce({large}, changeDir);
        const QByteArray here = CurrentDirectory();
        TFormMain* form = newForm();
        int thenRuns = 0;
        int countAtThen = -1;
        form->AddMoviesThen({large}, changeDir, [&] {
            ++thenRuns;
            countAtThen = form->MovieCount();
        });
        QVERIFY(form->LoadingMovies());
        QCOMPARE(form->MovieCount(), 0);
        int beats = 0;
        QTimer beat;
        connect(&beat, &QTimer::timeout, this, [&] { ++beats; });
        beat.start(1);
        QTRY_VERIFY_WITH_TIMEOUT(!form->LoadingMovies(), 60000);
        QVERIFY(beats > 0);
        QCOMPARE(thenRuns, 1);
        QCOMPARE(countAtThen, expected.size());
        QCOMPARE(linesOf(*form), expected);
        QCOMPARE(form->CurrentIndex(), 0);
        QCOMPARE(form->GetMovieField(0, mfTitle), QByteArray("First, \"the\" one"));
        QCOMPARE(CurrentDirectory(), changeDir ? folder : here);
        chdir(here.constData());
    }

    // Adds asked for while a large list is read come after it.
    void addsKeepTheirOrder()
    {
        const QList<QByteArray> expected = addedAtOnce({"/m/before.mpg", large, "/m/single.mpg", small}, false);
        TFormMain* form = newForm();
        QStringList order;
        form->AddMoviesThen({"/m/before.mpg"}, false, [&] { order << "before"; });
        QCOMPARE(order, QStringList{"before"});   // nothing waits: at once
        form->AddMoviesThen({large}, false, [&] { order << "large"; });
        form->AddMoviesThen({"/m/single.mpg"}, false, [&] { order << "single"; });
        form->AddMoviesThen({small}, false, [&] { order << "small"; });
        QCOMPARE(form->MovieCount(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!form->LoadingMovies(), 60000);
        QCOMPARE(order, (QStringList{"before", "large", "single", "small"}));
        QCOMPARE(linesOf(*form), expected);
    }

    // Clearing the list drops what was still being read for it; the window
    // going away stops the reading.
    void clearOrCloseDropsTheLoad_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("clear") << false;
        QTest::newRow("window goes away") << true;
    }
    void clearOrCloseDropsTheLoad()
    {
        QFETCH(bool, close);
        TFormMain* form = newForm();
        int thenRuns = 0;
        form->AddMoviesThen({large}, false, [&] { ++thenRuns; });
        form->AddMoviesThen({small}, false, [&] { ++thenRuns; });
        QVERIFY(form->LoadingMovies());
        if (close) {
            delete form;
            QTest::qWait(300);
            QCOMPARE(thenRuns, 0);
            return;
        }
        form->ClearMovies();
        QVERIFY(!form->LoadingMovies());
        QTest::qWait(300);
        QCOMPARE(thenRuns, 0);
        QCOMPARE(form->MovieCount(), 0);
        // The next add is the user's new list.
        form->AddMoviesThen({small}, false, [&] { ++thenRuns; });
        QCOMPARE(thenRuns, 1);
        QCOMPARE(form->MovieCount(), 2);
    }

    // Named on the command line, the large list plays once it is in.
    void commandLinePlaysTheLargeListOnceRead()
    {
        const QByteArray here = CurrentDirectory();
        TFormMain* form = newForm();
        Application::setArguments({"merlodisc", large});
        form->OpenCommandLine();
        QVERIFY(form->LoadingMovies());
        QCOMPARE(form->PlayerState, psClosed);
        QCOMPARE(form->windowTitle(), QStringLiteral("Video CD Player"));
        QTRY_COMPARE_WITH_TIMEOUT(form->PlayerState, psPlaying, 60000);
        QCOMPARE(form->CurrentIndex(), 0);
        QCOMPARE(form->GetMovieField(0, mfFile), first);
        QVERIFY(!form->SuppressCover);
        chdir(here.constData());
    }
};

QTEST_MAIN(TestListLoading)
#include "test_listloading.moc"
