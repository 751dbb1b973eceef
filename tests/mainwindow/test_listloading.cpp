// Movie lists too large to read at once: the player reads them on a thread
// of its own, its window goes on answering meanwhile, and they are added
// where a synchronous add would have put them, in the order the adds were
// asked for.
#include "model/displaytext.h"
#include "model/moviepaths.h"
#include "platform/application.h"
#include "playerwindow.h"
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

    PlayerWindow w;

    QList<QByteArray> linesOf(const Player& player) const { return player.Movies().Lines(); }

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

    // The player with its window, playing on the scripted device.
    Player* newPlayer()
    {
        w.make();
        w.player->StopTimers();
        w.player->SetDeviceType("Scripted");
        return w.player.get();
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
        for (int i = 0; text.size() <= Player::LargeListBytes; ++i) {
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

    void cleanup() { w.destroy(); }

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
        Player* player = newPlayer();
        int thenRuns = 0;
        int countAtThen = -1;
        player->AddMoviesThen({large}, changeDir, [&] {
            ++thenRuns;
            countAtThen = player->Movies().MovieCount();
        });
        QVERIFY(player->LoadingMovies());
        QCOMPARE(player->Movies().MovieCount(), 0);
        int beats = 0;
        QTimer beat;
        connect(&beat, &QTimer::timeout, this, [&] { ++beats; });
        beat.start(1);
        QTRY_VERIFY_WITH_TIMEOUT(!player->LoadingMovies(), 60000);
        QVERIFY(beats > 0);
        QCOMPARE(thenRuns, 1);
        QCOMPARE(countAtThen, expected.size());
        QCOMPARE(linesOf(*player), expected);
        QCOMPARE(player->CurrentEntry(), 0);
        QCOMPARE(player->Movies().GetMovieField(0, mfTitle), QByteArray("First, \"the\" one"));
        QCOMPARE(CurrentDirectory(), changeDir ? folder : here);
        chdir(here.constData());
    }

    // A title of megabytes (as a list made by a script may hold) is kept
    // whole in the list and shown by its beginning: the window and its
    // caption show the first characters, far wider than a screen.
    void aTitleOfMegabytesIsKeptWholeAndShownByItsStart()
    {
        // Valid UTF-8 throughout, with a character of two bytes where a cut
        // of the bytes at the length shown would fall.
        const QByteArray title = QByteArray(ShownTitleLength - 1, 'a') + "\xc3\xa9" + QByteArray(10 << 20, 'b');
        const QByteArray list = folder + "/long title.mls";
        writeTestFile(list, "\"movies/first movie.mpg\"," + title + "\r\n/m/second.mpg\r\n");
        Player* player = newPlayer();
        player->AddMoviesThen({list}, false, [] {});
        QTRY_VERIFY_WITH_TIMEOUT(!player->LoadingMovies(), 60000);
        QCOMPARE(player->Movies().MovieCount(), 2);
        QCOMPARE(player->Movies().GetMovieField(0, mfTitle), title);
        const QString shown = w.form->Shown().title;
        QCOMPARE(shown, QString(ShownTitleLength - 1, QLatin1Char('a')) + QChar(0xe9));
        QVERIFY(w.form->windowTitle().startsWith(shown + QLatin1String(" - [1/2]")));
        QVERIFY(player->Movies().Lines().first().contains(title));
    }

    // Adds asked for while a large list is read come after it.
    void addsKeepTheirOrder()
    {
        const QList<QByteArray> expected = addedAtOnce({"/m/before.mpg", large, "/m/single.mpg", small}, false);
        Player* player = newPlayer();
        QStringList order;
        player->AddMoviesThen({"/m/before.mpg"}, false, [&] { order << "before"; });
        QCOMPARE(order, QStringList{"before"});   // nothing waits: at once
        player->AddMoviesThen({large}, false, [&] { order << "large"; });
        player->AddMoviesThen({"/m/single.mpg"}, false, [&] { order << "single"; });
        player->AddMoviesThen({small}, false, [&] { order << "small"; });
        QCOMPARE(player->Movies().MovieCount(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!player->LoadingMovies(), 60000);
        QCOMPARE(order, (QStringList{"before", "large", "single", "small"}));
        QCOMPARE(linesOf(*player), expected);
    }

    // Clearing the list drops what was still being read for it; the player
    // going away, after its window as when the program ends, stops the
    // reading.
    void clearOrCloseDropsTheLoad_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("clear") << false;
        QTest::newRow("player and window go away") << true;
    }
    void clearOrCloseDropsTheLoad()
    {
        QFETCH(bool, close);
        Player* player = newPlayer();
        int thenRuns = 0;
        player->AddMoviesThen({large}, false, [&] { ++thenRuns; });
        player->AddMoviesThen({small}, false, [&] { ++thenRuns; });
        QVERIFY(player->LoadingMovies());
        if (close) {
            w.destroy();
            QTest::qWait(300);
            QCOMPARE(thenRuns, 0);
            return;
        }
        player->ClearMovies();
        QVERIFY(!player->LoadingMovies());
        QTest::qWait(300);
        QCOMPARE(thenRuns, 0);
        QCOMPARE(player->Movies().MovieCount(), 0);
        // The next add is the user's new list.
        player->AddMoviesThen({small}, false, [&] { ++thenRuns; });
        QCOMPARE(thenRuns, 1);
        QCOMPARE(player->Movies().MovieCount(), 2);
    }

    // Named on the command line, the large list plays once it is in.
    void commandLinePlaysTheLargeListOnceRead()
    {
        const QByteArray here = CurrentDirectory();
        Player* player = newPlayer();
        Application::setArguments({"merlodisc", large});
        player->OpenCommandLine();
        QVERIFY(player->LoadingMovies());
        QCOMPARE(player->State(), psClosed);
        QCOMPARE(w.form->windowTitle(), QStringLiteral("Video CD Player"));
        QTRY_COMPARE_WITH_TIMEOUT(player->State(), psPlaying, 60000);
        QCOMPARE(player->CurrentEntry(), 0);
        QCOMPARE(player->Movies().GetMovieField(0, mfFile), first);
        QVERIFY(!player->SuppressCover());
        chdir(here.constData());
    }
};

QTEST_MAIN(TestListLoading)
#include "test_listloading.moc"
