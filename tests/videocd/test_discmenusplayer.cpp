// A Video CD's menus in the player, on discs made with vcdxbuild and read
// by the disc reader, played on the scripted device: the disc opens on its
// menu's still, the choices (digits, two-digit numbers after a pause, the
// Choices menu) play their lists back to it, a play list waits on its last
// picture, a menu times out, a motion picture loops, a delayed choice waits
// for it, Previous, Next and Return follow the list, an end list ends the
// disc as the end of a list does. With the menus off the disc plays its
// tracks as ever, and the setting switches a disc that plays. Damaged or
// crafted menus do nothing, tell it once on standard error, and leave the
// window working.
#include "display/formfullscreen.h"
#include "platform/discmenusetting.h"
#include "playback/discnavigator.h"
#include "playback/mpv/mpvconfigdialog.h"
#include "strings/stringcontainer.h"
#include "../player/playerfixture.h"
#include "videocdfixture.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace {
// A second of the discs' waits, and the pause for a second digit.
constexpr int secondMs = 50;

QStringList& warnings()
{
    static QStringList w;
    return w;
}

QtMessageHandler earlierHandler = nullptr;

void keepWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("merlodisc: ")))
        warnings() << text.mid(11);
    if (earlierHandler)
        earlierHandler(type, context, text);
}

// Places in the image of the "lists" disc: its playback control's files,
// and the lists by their offsets (in 8 bytes) as vcdxbuild wrote them.
constexpr int menuList = 0;       // list 1, the menu of twelve choices
constexpr int waitList = 6;       // list 2, a play list of track 1 and a wait
} // namespace

class TestDiscMenusPlayer : public QObject {
    Q_OBJECT
    PlayerFixture f;
    VideoCdImage image;

    QByteArray segment(int n) const { return image.cue + "/SEGMENT/ITEM000" + QByteArray::number(n) + ".DAT"; }
    QByteArray track(int n) const { return image.cue + "/MPEGAV/AVSEQ0" + QByteArray::number(n) + ".DAT"; }
    // What plays, once it is open and playing; what is being opened is not yet.
    QByteArray playing() const
    {
        const QList<QByteArray> open = f.mci->openElements();
        if (f.player->Opening() || f.player->State() != psPlaying)
            return "(not playing)";
        return open.isEmpty() ? QByteArray() : open.last();
    }
    int opensOf(const QByteArray& element) const
    {
        int n = 0;
        for (const MciCommandRecord& r : f.mci->commands(MCI_OPEN))
            n += r.element == element;
        return n;
    }

    // The disc's image, given its movies' lengths, added as a user adds it:
    // read off the window's thread into its three tracks.
    void load(const QByteArray& disc, const std::function<void(QByteArray&)>& damage = {})
    {
        image.make(disc);
        if (damage) {
            QByteArray bin = readBytes(image.bin);
            damage(bin);
            writeBytes(image.bin, bin);
        }
        for (int n = 1; n <= 3; ++n) {
            f.mci->setMovie(track(n), 3000, QSize(352, 288));
            f.mci->setMovie(segment(n), n == 3 && disc == "lists" ? 1000 : 40,
                            disc == "menu" ? QSize(704, 576) : QSize(352, 288));
        }
        f.player->AddMovies({image.cue});
        QTRY_VERIFY_WITH_TIMEOUT(!f.player->LoadingMovies(), 20000);
        QCOMPARE(f.movies().MovieCount(), 3);
    }
    // The disc played, on its menu once its still has shown.
    void start(const QByteArray& disc)
    {
        load(disc);
        f.play();
        QTRY_COMPARE(playing(), segment(1));
        f.tick();
    }
    // The item that plays ends.
    void end(std::uint32_t ms = 3000) { f.tick(1, ms); }

    static qsizetype fileAt(const QByteArray& bin, const char* path)
    {
        return dataOf(little32(bin, recordOf(bin, path) + 2));
    }
    static void put16(QByteArray& bin, qsizetype at, std::uint16_t v)
    {
        bin[at] = char(v >> 8);
        bin[at + 1] = char(v);
    }

private slots:
    void initTestCase()
    {
        PlayerFixture::initTestCase();
        earlierHandler = qInstallMessageHandler(keepWarnings);
        DiscNavigator::SetSecondMs(secondMs);
        static QTemporaryDir temporary;
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    }
    void init()
    {
        StoreDiscMenusSetting(true);
        f.init();
        warnings().clear();
    }
    void cleanup()
    {
        f.cleanup();
        image.removeFolder();
    }

    void opensOnTheMenusStill()
    {
        load("menu");
        f.play();
        QTRY_COMPARE(playing(), segment(1));
        QCOMPARE(f.shown().title, QStringLiteral("Menu 1"));
        QCOMPARE(f.shown().positions, QStringLiteral("1/3"));
        QVERIFY(f.shown().moviePage);
        // Nothing to move through on a still.
        QVERIFY(!f.part<QSlider>("TrackBar")->isEnabled());
        QCOMPARE(f.player->DiscChoices(), QList<int>({1, 2, 3}));
        QMenu* choices = f.part<QMenu>("MenuItemChoices");
        QVERIFY(choices->menuAction()->isVisible());
        QStringList texts;
        for (QAction* a : choices->actions())
            texts << a->text();
        QCOMPARE(texts, QStringList({QStringLiteral("Choice 1"), QStringLiteral("Choice 2"), QStringLiteral("Choice 3")}));
        // The still stays: its end plays nothing else.
        f.tick(4);
        QCOMPARE(playing(), segment(1));
        QCOMPARE(opensOf(segment(1)), 1);
        QVERIFY(warnings().isEmpty());
    }

    void opensOnTheListInfoNames()
    {
        load("lists", [](QByteArray& bin) {
            const qsizetype info = fileAt(bin, "VCD/INFO.VCD");
            bin[info + 43] = char(bin[info + 43] | 0x20);
        });
        f.play();
        QTRY_COMPARE(playing(), track(1));
        QCOMPARE(f.shown().title, QStringLiteral("Play list 2"));
    }

    void choicesPlayTheirTracksBackToTheMenu()
    {
        start("menu");
        f.player->DiscDigit(2);
        QTRY_COMPARE(playing(), track(2));
        QCOMPARE(f.shown().title, QStringLiteral("Play list 3"));
        QVERIFY(f.part<QSlider>("TrackBar")->isEnabled());
        QCOMPARE(f.part<QMenu>("MenuItemChoices")->menuAction()->isVisible(), false);
        end();
        QTRY_COMPARE(playing(), segment(1));
        QCOMPARE(f.shown().title, QStringLiteral("Menu 1"));
        f.tick();
        f.player->DiscDigit(3);
        QTRY_COMPARE(playing(), track(3));
        // Return from a track goes to the menu.
        f.player->DiscReturn();
        QTRY_COMPARE(playing(), segment(1));
        // The list's entry stays the disc's first all along.
        QCOMPARE(f.player->CurrentEntry(), 0);
        QVERIFY(warnings().isEmpty());
    }

    void playListWaitsThenMenuTimesOut()
    {
        start("lists");
        // 1 could begin 10, 11 or 12: a pause for a second digit first.
        f.player->DiscDigit(1);
        QCOMPARE(opensOf(track(1)), 0);
        QTRY_COMPARE(playing(), track(1));
        QElapsedTimer waited;
        waited.start();
        end();
        QTRY_COMPARE(playing(), segment(2));
        QVERIFY2(waited.elapsed() >= 3 * secondMs, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(f.shown().title, QStringLiteral("Menu 3"));
        waited.start();
        f.tick();
        QTRY_COMPARE(playing(), track(2));
        QVERIFY2(waited.elapsed() >= 2 * secondMs, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(f.shown().title, QStringLiteral("Play list 4"));
        // The list's second item, then its Next.
        end();
        QTRY_COMPARE(playing(), track(3));
        end();
        QTRY_COMPARE(playing(), segment(1));
    }

    void pausedWaitsStandStill()
    {
        start("lists");
        f.player->DiscDigit(1);
        QTRY_COMPARE(playing(), track(1));
        end();
        f.player->Pause();
        QCOMPARE(f.player->State(), psPaused);
        // Longer than the wait, and still on the track's last picture.
        QTest::qWait(6 * secondMs);
        QCOMPARE(f.mci->openElements(), QList<QByteArray>({track(1)}));
        f.form->BitBtnPlayClick();
        QTRY_COMPARE(playing(), segment(2));
    }

    void motionMenuLoopsThenTimesOut()
    {
        start("lists");
        f.player->DiscDigit(3);
        QTRY_COMPARE(playing(), segment(3));
        QCOMPARE(f.shown().title, QStringLiteral("Menu 5"));
        // A motion picture: the track bar shows it as a movie.
        QVERIFY(f.part<QSlider>("TrackBar")->isEnabled());
        for (int played = 1; played < 3; ++played) {
            end(1000);
            QTRY_COMPARE(opensOf(segment(3)), played + 1);
        }
        end(1000);
        QTRY_COMPARE(playing(), segment(1));
        QCOMPARE(opensOf(segment(3)), 3);
    }

    void delayedChoiceWaitsForThePictureToEnd()
    {
        start("lists");
        f.player->DiscDigit(3);
        QTRY_COMPARE(playing(), segment(3));
        f.player->DiscDigit(1);
        QCOMPARE(playing(), segment(3));
        end(1000);
        QTRY_COMPARE(playing(), segment(1));
        QCOMPARE(opensOf(segment(3)), 1);
    }

    void twoDigitChoices()
    {
        start("lists");
        f.player->DiscDigit(1);
        f.player->DiscDigit(2);
        QTRY_COMPARE(playing(), track(3));
        QCOMPARE(f.shown().title, QStringLiteral("Play list 8"));
        f.player->DiscReturn();
        QTRY_COMPARE(playing(), segment(1));
        // A number the menu has not does nothing, and says so once.
        for (int i = 0; i < 2; ++i) {
            f.player->DiscDigit(1);
            f.player->DiscDigit(3);
        }
        QCOMPARE(playing(), segment(1));
        QCOMPARE(warnings(), QStringList({QStringLiteral("menu 1 of the disc has no choice 13")}));
        // The Choices menu's twelfth.
        QMenu* choices = f.part<QMenu>("MenuItemChoices");
        QCOMPARE(choices->actions().size(), 12);
        choices->actions().last()->trigger();
        QTRY_COMPARE(playing(), track(3));
    }

    void endListEndsTheDisc_data()
    {
        QTest::addColumn<bool>("movieAfter");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("the disc alone: the player stops") << false << false << false;
        QTest::newRow("chosen as the menu shows: the player stops") << false << false << true;
        QTest::newRow("a movie after the disc: it plays") << true << false << false;
        QTest::newRow("the disc alone, looped: it begins again") << false << true << false;
    }
    void endListEndsTheDisc()
    {
        QFETCH(bool, movieAfter);
        QFETCH(bool, loop);
        QFETCH(bool, atOnce);
        load("lists");
        const QByteArray after = f.file("after.mpg");
        if (movieAfter)
            f.movies().AddMovies({after}, false);
        f.player->SetLoop(loop);
        f.play();
        QTRY_COMPARE(playing(), segment(1));
        if (!atOnce)
            f.tick();
        f.player->DiscDigit(4);
        if (movieAfter) {
            QTRY_COMPARE(playing(), after);
            QCOMPARE(f.player->CurrentEntry(), 3);
            QCOMPARE(f.shown().title, QStringLiteral("after"));
        } else if (loop) {
            QTRY_COMPARE(opensOf(segment(1)), 2);
            QCOMPARE(f.player->CurrentEntry(), 0);
            QVERIFY(f.player->DiscMenusShown());
        } else {
            QTRY_COMPARE(f.player->State(), psClosed);
            QCOMPARE(f.player->CurrentEntry(), 2);
            QVERIFY(!f.shown().moviePage);
            QVERIFY(!f.player->DiscMenusShown());
        }
        QVERIFY(warnings().isEmpty());
    }

    void nextPreviousAndReturnFollowTheList()
    {
        start("lists");
        // V and C, as their buttons give them.
        QVERIFY(f.player->CanPress(PlayerButton::Next));
        f.player->Press(PlayerButton::Next);
        QTRY_COMPARE(playing(), segment(3));
        f.player->Press(PlayerButton::Prior);
        QTRY_COMPARE(playing(), segment(1));
        // The menu has no Previous and no Return: nothing, said once.
        for (int i = 0; i < 2; ++i) {
            f.player->Press(PlayerButton::Prior);
            f.player->DiscReturn();
        }
        f.tick();
        QCOMPARE(playing(), segment(1));
        QCOMPARE(warnings(), QStringList({QStringLiteral("menu 1 of the disc has no Previous list"),
                                          QStringLiteral("menu 1 of the disc has no Return list")}));
    }

    void entryPointItemStartsAtItsTime()
    {
        start("lists");
        f.player->DiscDigit(5);
        QTRY_COMPARE(playing(), track(1));
        const QList<MciCommandRecord> plays = f.mci->commands(MCI_PLAY);
        QVERIFY(!plays.isEmpty());
        // The entry point at one second, as the stream times it.
        QVERIFY2(plays.last().from >= 1000 && plays.last().from < 1500, qPrintable(QString::number(plays.last().from)));
    }

    void stopThenPlayOpensTheMenuAgain()
    {
        start("menu");
        f.player->DiscDigit(2);
        QTRY_COMPARE(playing(), track(2));
        f.form->BitBtnStopClick();
        QCOMPARE(f.player->State(), psClosed);
        QVERIFY(!f.player->DiscMenusShown());
        QCOMPARE(f.shown().title, QStringLiteral("AVSEQ01"));
        f.play();
        QTRY_COMPARE(playing(), segment(1));
        QCOMPARE(f.shown().title, QStringLiteral("Menu 1"));
    }

    void menusOffPlaysTheTracksInOrder()
    {
        f.player->SetFollowDiscMenus(false);
        QVERIFY(!ReadDiscMenusSetting());
        load("menu");
        f.play();
        for (int n = 1; n <= 3; ++n) {
            QTRY_COMPARE(playing(), track(n));
            QCOMPARE(f.player->CurrentEntry(), n - 1);
            QCOMPARE(f.shown().title, QStringLiteral("AVSEQ0%1").arg(n));
            end();
        }
        QTRY_COMPARE(f.player->State(), psClosed);
        QCOMPARE(opensOf(segment(1)), 0);
    }

    void switchedWhileTheDiscPlays()
    {
        start("menu");
        // Off on the menu: the disc's first track.
        f.player->SetFollowDiscMenus(false);
        QTRY_COMPARE(playing(), track(1));
        QTRY_COMPARE(f.shown().title, QStringLiteral("AVSEQ01"));
        // On while a track plays: the menu.
        f.player->SetFollowDiscMenus(true);
        QTRY_COMPARE(playing(), segment(1));
        f.tick();
        f.player->DiscDigit(2);
        QTRY_COMPARE(playing(), track(2));
        // Off while a track plays: it goes on as its entry, the next follows.
        f.player->SetFollowDiscMenus(false);
        QCOMPARE(playing(), track(2));
        QCOMPARE(opensOf(track(2)), 1);
        QCOMPARE(f.player->CurrentEntry(), 1);
        QCOMPARE(f.shown().title, QStringLiteral("AVSEQ02"));
        end();
        QTRY_COMPARE(playing(), track(3));
    }

    void keysOfTheWindow()
    {
        f.form->show();
        QVERIFY(QTest::qWaitForWindowActive(f.form));
        // Shown, the window put back the stored device.
        f.player->SetDeviceType("Scripted");
        start("menu");
        QTest::keyClick(f.form, Qt::Key_2);
        QTRY_COMPARE(playing(), track(2));
        QTest::keyClick(f.form, Qt::Key_Backspace);
        QTRY_COMPARE(playing(), segment(1));
        QTest::keyClick(f.form, Qt::Key_3, Qt::KeypadModifier);
        QTRY_COMPARE(playing(), track(3));
        // V: Next of the play list, the menu.
        QTest::keyClick(f.form, Qt::Key_V);
        QTRY_COMPARE(playing(), segment(1));
        QTest::keyClick(f.form, Qt::Key_M, Qt::AltModifier);
        QTRY_COMPARE(playing(), track(1));
        QVERIFY(!f.player->FollowsDiscMenus());
        // Without menus the digits are no keys of the window's.
        QTest::keyClick(f.form, Qt::Key_2);
        QCOMPARE(playing(), track(1));
    }

    void keysOfTheFullScreenWindow()
    {
        // The window the picture goes to full screen takes the disc's keys too.
        TFormFullScreen fullScreen(f.player, f.form, f.form->PictureMenu());
        f.form->SetFullScreenWindow(&fullScreen, fullScreen.Surface());
        start("menu");
        f.player->SetFullScreen(true);
        QTRY_VERIFY(fullScreen.isVisible());
        fullScreen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fullScreen));
        QTest::keyClick(&fullScreen, Qt::Key_2);
        QTRY_COMPARE(playing(), track(2));
        QVERIFY(fullScreen.isVisible());
        QTest::keyClick(&fullScreen, Qt::Key_Backspace);
        QTRY_COMPARE(playing(), segment(1));
        f.player->SetFullScreen(false);
        f.form->SetFullScreenWindow(nullptr, nullptr);
    }

    void theSettingInConfigure()
    {
        start("menu");
        // The movie devices' dialog shows it, and keeps what the user ticks.
        bool shownOn = false;
        MpvConfigDialog::execHook = [&shownOn](MpvConfigDialog& dialog) {
            shownOn = dialog.discMenus()->isChecked();
            dialog.discMenus()->setChecked(false);
            return int(QDialog::Accepted);
        };
        MpvConfigDialog::configure("MPEGVideo", QStringLiteral("Movies"), {});
        MpvConfigDialog::execHook = nullptr;
        QVERIFY(shownOn);
        QVERIFY(!ReadDiscMenusSetting());
        // The player takes it when its Configure is done: the disc's tracks.
        f.player->Configure();
        QTRY_COMPARE(playing(), track(1));
        QVERIFY(!f.player->FollowsDiscMenus());
    }

    void textsOfTheStringsFile()
    {
        QTemporaryDir folder;
        const QByteArray strings = QFile::encodeName(folder.path()) + "/merlodisc.str";
        writeBytes(strings, "[FormMain]\nFormMain.DiscMenuText=Men\xc3\xbc %d\nFormMain.DiscPlayListText=Liste %d\n"
                            "FormMain.DiscMenusOptionText=Men\xc3\xbcs folgen\nMenuItemChoices.Caption=&Auswahl\n"
                            "MenuItemChoice.Caption=Wahl %d\n");
        const QString designed = DiscMenusSettingText();
        StringContainer.SetFileName(strings);
        f.cleanup();
        f.init();
        StringContainer.SetFileName(QByteArray());
        start("menu");
        QCOMPARE(f.shown().title, QStringLiteral("Men\u00fc 1"));
        QCOMPARE(f.part<QMenu>("MenuItemChoices")->title(), QStringLiteral("&Auswahl"));
        QCOMPARE(f.part<QMenu>("MenuItemChoices")->actions().first()->text(), QStringLiteral("Wahl 1"));
        QCOMPARE(DiscMenusSettingText(), QStringLiteral("Men\u00fcs folgen"));
        f.player->DiscDigit(1);
        QTRY_COMPARE(f.shown().title, QStringLiteral("Liste 2"));
        SetDiscMenusSettingText(designed);
    }

    // Discs whose menus are damaged or crafted: what the menus name that the
    // disc has not does nothing, and a disc whose menus cannot be followed
    // plays its tracks.
    void hostileMenus_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("menus");
        QTest::addColumn<QStringList>("said");
        const QString noItem = QStringLiteral("play list 2 of the disc names an item the disc does not have");
        QTest::newRow("a choice out of range")
            << QStringLiteral("choice") << true
            << QStringList{QStringLiteral("choice 2 of menu 1 of the disc leads to a list the disc does not have")};
        QTest::newRow("an item out of range") << QStringLiteral("item") << true << QStringList{noItem};
        QTest::newRow("a first list that names itself")
            << QStringLiteral("itself") << false
            << QStringList{noItem, QStringLiteral("the disc's lists lead from one to another without playing "
                                                  "anything; its menus are followed no further")};
        QTest::newRow("a first list past the end") << QStringLiteral("offset") << false << QStringList();
        QTest::newRow("a count of 65,535 lists") << QStringLiteral("count") << false << QStringList();
        QTest::newRow("a menu of 255 choices") << QStringLiteral("choices") << false << QStringList();
    }
    void hostileMenus()
    {
        QFETCH(QString, damage);
        QFETCH(bool, menus);
        QFETCH(QStringList, said);
        load("lists", [&damage](QByteArray& bin) {
            const qsizetype psd = fileAt(bin, "VCD/PSD.VCD");
            const qsizetype lot = fileAt(bin, "VCD/LOT.VCD");
            const qsizetype info = fileAt(bin, "VCD/INFO.VCD");
            if (damage == QLatin1String("choice")) {
                put16(bin, psd + menuList * 8 + 20 + 2, 0x7000);
            } else if (damage == QLatin1String("item")) {
                put16(bin, psd + waitList * 8 + 14, 98);
            } else if (damage == QLatin1String("itself")) {
                put16(bin, lot + 2, waitList);
                put16(bin, psd + waitList * 8 + 6, waitList);
                put16(bin, psd + waitList * 8 + 14, 98);
                bin[psd + waitList * 8 + 12] = 0;
            } else if (damage == QLatin1String("offset")) {
                put16(bin, lot + 2, 0x7FFF);
            } else if (damage == QLatin1String("count")) {
                put16(bin, info + 52, 0xFFFF);
            } else if (damage == QLatin1String("choices")) {
                bin[psd + menuList * 8 + 2] = char(255);
            }
        });
        f.play();
        if (menus) {
            QTRY_COMPARE(playing(), segment(1));
            f.tick();
            f.player->DiscDigit(damage == QLatin1String("choice") ? 2 : 1);
            if (damage == QLatin1String("choice")) {
                QCOMPARE(playing(), segment(1));
                f.player->DiscDigit(1);
                f.player->DiscDigit(2);
                QTRY_COMPARE(playing(), track(3));
            } else {
                // Nothing to play: the wait, then the list's Next.
                QTRY_COMPARE(playing(), segment(2));
            }
        } else {
            // The tracks, one after the other.
            QTRY_COMPARE(playing(), track(1));
            QCOMPARE(opensOf(segment(1)), 0);
            QVERIFY(!f.player->DiscMenusShown());
            end();
            QTRY_COMPARE(playing(), track(2));
        }
        QCOMPARE(warnings(), said);
        // The window answers.
        f.form->BitBtnStopClick();
        QCOMPARE(f.player->State(), psClosed);
        QVERIFY(f.boxes().isEmpty());
    }
};

QTEST_MAIN(TestDiscMenusPlayer)
#include "test_discmenusplayer.moc"
