// What arrives while a movie takes long to open: a command of the media
// interface and the answer of a Video CD search are taken when they come,
// the last one wins, and exactly one device is left open, on the movie
// that the list shows as current.
#include "desktop/mprisservice.h"
#include "disc/drives.h"
#include "playerfixture.h"
#include "../videocd/videocdfixture.h"

#include <QAction>
#include <QDir>
#include <QtTest>

#include <unistd.h>

class TestPlayerOpening : public QObject {
    Q_OBJECT
    PlayerFixture f;
    QByteArray startFolder;
    QByteArray drives;   // a folder that Qt cannot name, removed by its bytes

    // The entry the list shows as current, as a file name.
    QByteArray currentFile() const { return f.player->Movies().GetMovieField(f.player->CurrentEntry(), mfFile); }

    // The ids of the devices opened on element.
    QList<MCIDEVICEID> devicesOf(const QByteArray& element) const
    {
        QList<MCIDEVICEID> ids;
        for (const MciCommandRecord& r : f.mci->commands(MCI_OPEN))
            if (r.element == element && r.deviceId != 0)
                ids.append(r.deviceId);
        return ids;
    }
    // The commands a device was sent after its open.
    QStringList sentTo(MCIDEVICEID id) const
    {
        QStringList names;
        for (const MciCommandRecord& r : f.mci->commands())
            if (r.deviceId == id && r.message != MCI_OPEN && r.message != MCI_WINDOW && r.message != MCI_PUT)
                names << mciName(r.message);
        return names;
    }

    // The movie that was opening when the other command came: closed, and
    // never played.
    void abandoned(const QByteArray& file)
    {
        const QList<MCIDEVICEID> ids = devicesOf(file);
        for (MCIDEVICEID id : ids) {
            const QStringList sent = sentTo(id);
            QVERIFY2(!sent.contains(QStringLiteral("PLAY")), qPrintable(sent.join(QLatin1Char(' '))));
            QVERIFY2(sent.endsWith(QStringLiteral("CLOSE")), qPrintable(sent.join(QLatin1Char(' '))));
        }
    }

    // One device open, on the current entry, playing.
    void playsCurrentOnly()
    {
        QTRY_VERIFY_WITH_TIMEOUT(f.player->State() == psPlaying
                                     && f.mci->openElements() == QList<QByteArray>{currentFile()},
                                 ScriptedMci::holdLimitMs * 2);
        QCOMPARE(f.mci->openDevices(), 1);
        QCOMPARE(f.mci->commands(MCI_PLAY).size(), 1);
        QVERIFY2(PlayerFixture::boxes().isEmpty(), qPrintable(f.boxTexts().join(QLatin1Char('|'))));
    }

private slots:
    void initTestCase()
    {
        PlayerFixture::initTestCase();
        startFolder = QFile::encodeName(QDir::currentPath());
    }
    void init() { f.init(); }
    void cleanup()
    {
        removeTree(std::exchange(drives, QByteArray()));
        f.cleanup();
        SetMountsFileName(QByteArray());
        QVERIFY(::chdir(startFolder.constData()) == 0);
    }

    void mediaKeyNextWhileOpening()
    {
        auto* mpris = new MprisService(f.player, f.form);
        const QByteArray a = f.file("a first.mpg"), b = f.file("b 'second'.mpg");
        f.load({a, b});
        f.mci->setOpenHold([this] { return f.player->CurrentEntry() == 1; });
        // The bus hands a call over as a posted event: it comes while the
        // first movie is still opening.
        QMetaObject::invokeMethod(mpris, [mpris] { mpris->Next(); }, Qt::QueuedConnection);

        f.play();

        playsCurrentOnly();
        QCOMPARE(currentFile(), b);
        abandoned(a);
    }

    // Commands given while the movie opens take effect once it is open, in
    // order, as they would have on a movie that opened at once.
    void commandsWhileOpening_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("full");
        QTest::addColumn<int>("playFromMs");   // -1: no second play
        QTest::newRow("Z: paused") << QStringList{"Z"} << int(psPaused) << 0 << false << -1;
        QTest::newRow("Z twice: playing") << QStringList{"Z", "Z"} << int(psPlaying) << 0 << false << -1;
        QTest::newRow("Play clicked: lands on Pause") << QStringList{"click Play"} << int(psPaused) << 0 << false << -1;
        QTest::newRow("media Play: plays") << QStringList{"Play"} << int(psPlaying) << 0 << false << -1;
        QTest::newRow("media Pause: paused") << QStringList{"Pause"} << int(psPaused) << 0 << false << -1;
        QTest::newRow("seek: plays from there") << QStringList{"seek 20"} << int(psPlaying) << 0 << false << 20000;
        QTest::newRow("double-click: full screen") << QStringList{"double-click"} << int(psPlaying) << 0 << true << -1;
        QTest::newRow("Z then double-click: paused on the page")
            << QStringList{"Z", "double-click"} << int(psPaused) << 0 << false << -1;
        QTest::newRow("V then Z: the next one paused") << QStringList{"V", "Z"} << int(psPaused) << 1 << false << -1;
        QTest::newRow("Z then V: the next one plays") << QStringList{"Z", "V"} << int(psPlaying) << 1 << false << -1;
        QTest::newRow("Z then Stop: nothing waits") << QStringList{"Z", "X"} << int(psClosed) << 0 << false << -1;
    }
    void commandsWhileOpening()
    {
        QFETCH(QStringList, commands);
        const QByteArray a = f.file("a first.mpg"), b = f.file("b 'second'.mpg");
        f.mci->setMovie(a, 60000, QSize(352, 288));
        f.mci->setMovie(b, 60000, QSize(352, 288));
        f.load({a, b});
        bool released = false;
        f.mci->setOpenHold([&released] { return released; });
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form));
        f.form->BitBtnPlayClick();
        QVERIFY(f.player->Opening());
        for (const QString& command : commands) {
            if (command == QLatin1String("Z"))
                f.part<QAction>("ItemPlayPause")->trigger();
            else if (command == QLatin1String("V"))
                f.part<QAction>("ItemNext")->trigger();
            else if (command == QLatin1String("X"))
                f.part<QAction>("ItemStop")->trigger();
            else if (command == QLatin1String("click Play"))
                QTest::mouseClick(f.part<QPushButton>("BitBtnPlay"), Qt::LeftButton);
            else if (command == QLatin1String("Play"))
                f.player->Press(PlayerButton::Play);
            else if (command == QLatin1String("Pause"))
                f.player->Press(PlayerButton::Pause);
            else if (command == QLatin1String("seek 20"))
                f.player->SeekTo(20000);
            else if (command == QLatin1String("double-click"))
                QTest::mouseDClick(f.part<QWidget>("PageControl")->findChild<QWidget*>("TabSheetPreview"),
                                   Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        f.mci->clearCommands();
        released = true;
        QTRY_VERIFY_WITH_TIMEOUT(!f.player->Opening(), ScriptedMci::holdLimitMs * 2);
        f.settle();

        QTEST(int(f.player->State()), "state");
        QTEST(f.player->CurrentEntry(), "current");
        QTEST(f.player->FullScreen() && f.player->State() == psPlaying, "full");
        QFETCH(int, playFromMs);
        const QList<MciCommandRecord> plays = f.mci->commands(MCI_PLAY);
        if (playFromMs >= 0) {
            QVERIFY(!plays.isEmpty());
            QCOMPARE(plays.last().from, std::uint32_t(playFromMs));
        }
        // One device at most, on the entry the list shows.
        QCOMPARE(f.mci->openDevices(), f.player->State() == psClosed ? 0 : 1);
        QVERIFY2(PlayerFixture::boxes().isEmpty(), qPrintable(f.boxTexts().join(QLatin1Char('|'))));
    }

    void videoCdFoundWhileOpening()
    {
        // A Video CD mounted in a folder whose name has blanks, a quote and
        // a byte that is not UTF-8.
        const QByteArray base = drives = QFile::encodeName(f.dir->path()) + "/drives \"\xe9";
        const QByteArray cd = base + "/cd rom";
        QVERIFY(::mkdir(base.constData(), 0700) == 0 && ::mkdir(cd.constData(), 0700) == 0);
        QVERIFY(::mkdir((cd + "/MPEGAV").constData(), 0700) == 0);
        for (const char* n : {"AVSEQ01.DAT", "AVSEQ02.DAT"})
            writeBytes(cd + "/MPEGAV/" + n, "x");
        writeBytes(base + "/mounts",
                   "/dev/loop7 " + QByteArray(cd).replace(' ', "\\040") + " iso9660 ro 0 0\n");
        SetMountsFileName(base + "/mounts");

        const QByteArray a = f.file("a.mpg");
        f.load({a});
        // The search is quick; the movie is slow to open and still opening
        // when the answer comes.
        f.form->BitBtnVideoCDClick();
        f.mci->setOpenHold([this] { return !f.player->VideoCDSearching(); });

        f.play();

        playsCurrentOnly();
        QCOMPARE(f.player->Movies().MovieCount(), 2);
        // A track of the disc, in whatever order the folder lists them.
        QVERIFY(currentFile().startsWith(cd + "/MPEGAV/AVSEQ0"));
        abandoned(a);
    }
};

QTEST_MAIN(TestPlayerOpening)
#include "test_player_opening.moc"
