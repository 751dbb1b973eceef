// The command line at start-up and the options that survive a restart.
#include "platform/application.h"
#include "main/formmain.h"
#include "scripteddevice.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

// The command line's Play click plays on a scripted device, so that the
// entries stay where the command line put them.
class TestMainWindowStartup : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<ScriptedMci> mci;

    // Arguments that name files: "@x" becomes an existing file x in the test folder.
    QList<QByteArray> files(const QList<QByteArray>& args)
    {
        QList<QByteArray> out;
        for (const QByteArray& a : args) {
            if (!a.startsWith('@')) {
                out << a;
                continue;
            }
            const QByteArray path = QFile::encodeName(dir.path()) + '/' + a.mid(1);
            QFile f(QFile::decodeName(path));
            f.open(QIODevice::WriteOnly);
            out << path;
        }
        return out;
    }

    QList<QByteArray> lines(TFormMain& form)
    {
        QList<QByteArray> out;
        for (int i = 0; i < form.MovieCount(); ++i)
            out << form.GetMovieField(i, mfFile);
        return out;
    }

private slots:
    void initTestCase()
    {
        isolateUserFolders();
        mci = std::make_unique<ScriptedMci>("Scripted");
    }
    void cleanupTestCase() { mci.reset(); }

    void commandLine_data()
    {
        QTest::addColumn<QList<QByteArray>>("args");
        QTest::addColumn<bool>("closeAtEnd");
        QTest::addColumn<QList<QByteArray>>("movies");

        QTest::newRow("no arguments") << QList<QByteArray>{} << false << QList<QByteArray>{};
        QTest::newRow("files") << QList<QByteArray>{"@a.mpg", "@b.mpg"} << false
                               << QList<QByteArray>{"@a.mpg", "@b.mpg"};
        QTest::newRow("/play") << QList<QByteArray>{"@a.mpg", "/play"} << true << QList<QByteArray>{"@a.mpg"};
        QTest::newRow("/PLAY first") << QList<QByteArray>{"/PLAY", "@a.mpg"} << true << QList<QByteArray>{"@a.mpg"};
        QTest::newRow("/Play mixed") << QList<QByteArray>{"@a.mpg", "/Play"} << true << QList<QByteArray>{"@a.mpg"};
        // The first copy is the switch; the second is taken as a movie link.
        QTest::newRow("/play twice") << QList<QByteArray>{"/play", "@a.mpg", "/PLAY"} << true
                                     << QList<QByteArray>{"@a.mpg", "/PLAY"};
        QTest::newRow("not the switch") << QList<QByteArray>{"@a.mpg", "/playx"} << false
                                        << QList<QByteArray>{"@a.mpg", "/playx"};
    }

    void commandLine()
    {
        QFETCH(QList<QByteArray>, args);
        QFETCH(bool, closeAtEnd);
        QFETCH(QList<QByteArray>, movies);

        TFormMain form;
        form.DeviceName = "Scripted";
        Application::setArguments(QList<QByteArray>{"merlodisc"} + files(args));
        form.OpenCommandLine();
        // The first movie opens while the window answers.
        QTRY_VERIFY(!form.Opening() && !form.Walking());
        QCOMPARE(form.CloseAtEnd, closeAtEnd);
        QCOMPARE(lines(form), files(movies));
        QCOMPARE(form.PlayerState, movies.isEmpty() ? psClosed : psPlaying);
        QCOMPARE(form.CurrentIndex(), movies.isEmpty() ? -1 : 0);
        QVERIFY(!form.SuppressCover);
    }

    // Shuffle picks the first movie at random and leaves "/play" in force.
    void shufflePicksAnyEntryAndKeepsPlay()
    {
        QSet<int> picked;
        for (int run = 0; run < 60; ++run) {
            TFormMain form;
            form.DeviceName = "Scripted";
            form.CheckBoxShuffle->setChecked(true);
            form.model.SeedRandom(quint32(run));
            Application::setArguments(files({"merlodisc", "/play", "@a.mpg", "@b.mpg", "@c.mpg"}));
            form.OpenCommandLine();
            QVERIFY(form.CloseAtEnd);
            QCOMPARE(form.MovieCount(), 3);
            picked.insert(form.CurrentIndex());
        }
        QCOMPARE(picked, (QSet<int>{0, 1, 2}));
    }

    // Relative names on the command line mean the folder the program started
    // in; relative entries of a list file mean the list's folder.
    void relativeArgumentsAndListEntries()
    {
        const QByteArray root = QFile::encodeName(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("sub"));
        files({"@sub/a.mpg", "@sub/b.mpg"});
        QFile list(dir.filePath(QStringLiteral("sub/list.mls")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("b.mpg,\"Bee\"\r\n");
        list.close();
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));

        TFormMain form;
        form.DeviceName = "Scripted";
        Application::setArguments({"merlodisc", "sub/a.mpg", "./sub/list.mls"});
        form.OpenCommandLine();
        QDir::setCurrent(before);
        QTRY_VERIFY(!form.Opening() && !form.Walking());
        QCOMPARE(lines(form), (QList<QByteArray>{root + "/sub/a.mpg", root + "/sub/b.mpg"}));
        QCOMPARE(form.GetMovieField(1, mfTitle), QByteArray("Bee"));
        QCOMPARE(form.PlayerState, psPlaying);
    }

    void storedDeviceName()
    {
        {
            TFormMain form;
            form.show();
            QCOMPARE(form.DeviceName, QByteArray("ActiveMovie"));   // nothing stored yet
            form.DeviceName = "MPEGVideo";
            form.close();
        }
        TFormMain form;
        form.show();
        QCOMPARE(form.DeviceName, QByteArray("MPEGVideo"));
    }

    void timerOpenFiresOnceAndReadsTheCommandLine()
    {
        Application::setArguments(files({"merlodisc", "@a.mpg"}));
        TFormMain form;
        form.DeviceName = "Scripted";
        QVERIFY(form.TimerOpen->isActive());
        QCOMPARE(form.TimerOpen->interval(), 500);
        QTRY_COMPARE(form.MovieCount(), 1);
        QVERIFY(!form.TimerOpen->isActive());
        QTest::qWait(700);
        QCOMPARE(form.MovieCount(), 1);
    }

    void firstShowShowsThePreviewPage()
    {
        TFormMain form;
        QCOMPARE(form.PageControl->currentWidget(), form.TabSheetMovie);
        form.show();
        QCOMPARE(form.PageControl->currentWidget(), form.TabSheetPreview);
        form.PageControl->setCurrentWidget(form.TabSheetMovie);
        form.hide();
        form.show();
        QCOMPARE(form.PageControl->currentWidget(), form.TabSheetMovie);
    }

    void storedOptionsSurviveARestart()
    {
        Application::setArguments({"merlodisc"});
        {
            TFormMain form;
            form.show();
            form.CheckBoxLoop->setChecked(true);
            form.CheckBoxShuffle->setChecked(true);
            form.move(120, 80);
            form.resize(500, 460);
            form.close();
        }
        TFormMain form;
        form.AddMovies({"/m/a.mpg", "/m/b.mpg"}, false);
        form.SelectMovie(1);
        form.CheckBoxLoop->blockSignals(true);
        form.CheckBoxLoop->setChecked(false);
        form.CheckBoxLoop->blockSignals(false);
        form.UpdateControls();
        QVERIFY(!form.BitBtnNext->isEnabled());
        form.show();
        QVERIFY(form.CheckBoxLoop->isChecked());
        QVERIFY(form.CheckBoxShuffle->isChecked());
        QVERIFY(!form.CheckBoxFullScreen->isChecked());
        QVERIFY(!form.CheckBoxOnTop->isChecked());
        // Restoring ran the Loop box's handler, which refreshed the buttons.
        QVERIFY(form.BitBtnNext->isEnabled());
        QCOMPARE(form.size(), QSize(500, 460));
    }
};

QTEST_MAIN(TestMainWindowStartup)
#include "test_mainwindow_startup.moc"
