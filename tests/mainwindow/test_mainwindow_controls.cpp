// The main window's refresh rule, its shortcut keys, the check-box layout and
// the system menu.
#include "../player/playerfixture.h"
#include "model/checkboxlayout.h"
#include "platform/application.h"
#include "widgets/panel.h"
#include "widgets/systemmenu.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QtTest>

// Drives the main window through its buttons, keys, menu actions and size, and compares what it
// then shows with answers worked out by hand. Qt Test calls init before and cleanup after each
// test and each data row, so no row sees the list, state or check boxes another one left. Tests
// reach the player through the fixture f, the window through form, and its controls by object name
// through part. The tests that play load files made by f.file first; the others get by with paths
// that need not exist. The placing and rounding rules are also called directly, with plain
// numbers.
class TestMainWindowControls : public QObject {
    Q_OBJECT

    PlayerFixture f;
    // A borrowed copy of f.form, good only between init and cleanup. Cleanup clears it before the
    // fixture goes, so that it doesn't outlast what it points to.
    TFormMain* form = nullptr;

    // Movies that exist, so that a Play opens the current one on the scripted device.
    void fill(int n)
    {
        QList<QByteArray> names;
        // With n = 0 the loop adds nothing and an empty list is loaded, which the "empty" rows
        // use. The temporary array behind constData() lives to the end of the statement, so the
        // pointer holds for the call.
        for (int i = 0; i < n; ++i)
            names << f.file(QByteArray("clip " + QByteArray::number(i + 1) + ".mpg").constData());
        f.load(names);
    }
    template <class T>
    T* part(const char* name) const
    {
        return f.part<T>(name);
    }

private slots:
    void initTestCase() { PlayerFixture::initTestCase(); }
    void init()
    {
        f.init();
        form = f.form;
        // Set again before each test, after f.init, so that every movie played has the same known
        // length.
        f.mci->setLength(60000);
    }
    void cleanup()
    {
        form = nullptr;
        f.cleanup();
    }

    void updateControls_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("loop");
        // Expected: play visible/enabled, pause visible/enabled, stop, prior, next, positions
        QTest::addColumn<QString>("expected");

        // In the expected text a capital P is the Play button and a small p is Pause: "+" or "-"
        // after the letter is visible or hidden, and "E" follows if it is enabled. For S, R and N
        // the sign stands before the letter and means enabled or not. So "P- p+E +S -R +N '1/3'"
        // is a playing first entry: Play hidden, Pause usable, Stop and Next on, Previous off.
        QTest::newRow("empty") << 0 << -1 << int(psClosed) << false << "P+ p- -S -R -N ''";
        QTest::newRow("empty loop") << 0 << -1 << int(psClosed) << true << "P+ p- -S -R -N ''";
        QTest::newRow("first of three") << 3 << 0 << int(psClosed) << false << "P+E p- -S -R +N '1/3'";
        // Only the loop differs from the row above: Previous goes from off to on at the first
        // entry, as Next does at the last one. A single looping movie has both on.
        QTest::newRow("first of three loop") << 3 << 0 << int(psClosed) << true << "P+E p- -S +R +N '1/3'";
        QTest::newRow("middle") << 3 << 1 << int(psClosed) << false << "P+E p- -S +R +N '2/3'";
        QTest::newRow("last") << 3 << 2 << int(psClosed) << false << "P+E p- -S +R -N '3/3'";
        QTest::newRow("last loop") << 3 << 2 << int(psClosed) << true << "P+E p- -S +R +N '3/3'";
        QTest::newRow("playing") << 3 << 0 << int(psPlaying) << false << "P- p+E +S -R +N '1/3'";
        QTest::newRow("paused") << 3 << 1 << int(psPaused) << false << "P+E p- +S +R +N '2/3'";
        QTest::newRow("positioned") << 3 << 2 << int(psPositioned) << false << "P+E p- +S +R -N '3/3'";
        QTest::newRow("single loop") << 1 << 0 << int(psPlaying) << true << "P- p+E +S +R +N '1/1'";
    }

    void updateControls()
    {
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(int, state);
        QFETCH(bool, loop);
        QFETCH(QString, expected);

        fill(count);
        // The empty rows pass -1 here, which the check of CurrentEntry below expects back
        // unchanged.
        f.player->SelectMovie(current);
        // In the closed rows nothing follows this before the window is looked at, so the change of
        // the box must refresh the buttons by itself.
        part<QCheckBox>("CheckBoxLoop")->setChecked(loop);
        // The state as the user reaches it: Play, then Pause, then a move of
        // the track bar of the paused movie.
        if (state != psClosed)
            f.play();
        // A positioned movie is reached through a pause, so both states click Pause; only
        // psPositioned goes on to the drag.
        if (state == psPaused || state == psPositioned)
            form->BitBtnPauseClick();
        if (state == psPositioned)
            f.dragTo(5);
        // Checked before the buttons, so that a state not reached fails here and not as a puzzling
        // difference in the text. The entry is checked too, since neither playing, pausing nor
        // dragging may move it.
        QCOMPARE(int(f.player->State()), state);
        QCOMPARE(f.player->CurrentEntry(), current);

        // What the last refresh left on view, with no refresh asked for here.
        const MainWindowShown s = form->Shown();
        auto shown = [](bool visible, bool enabled, const char* letter) {
            return QString::fromLatin1(letter) + (visible ? QStringLiteral("+") : QStringLiteral("-"))
                + (enabled ? QStringLiteral("E") : QString());
        };
        auto on = [](bool enabled, const char* letter) {
            return (enabled ? QStringLiteral("+") : QStringLiteral("-")) + QString::fromLatin1(letter);
        };
        // The positions stand in quotes so that an empty text still leaves a mark, '', in the
        // joined line.
        const QString got = QStringList{shown(s.playVisible, s.playEnabled, "P"),
                                        shown(s.pauseVisible, s.pauseEnabled, "p"), on(s.stopEnabled, "S"),
                                        on(s.priorEnabled, "R"), on(s.nextEnabled, "N"),
                                        QLatin1Char('\'') + s.positions + QLatin1Char('\'')}
                                .join(QLatin1Char(' '));
        QCOMPARE(got, expected);
    }

    // Every label of the information panel shows its whole text, at every
    // list size and every scale; none lies over another.
    void labelsShowTheirWholeText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("scale");
        QTest::newRow("9999 at 100%") << 9999 << QByteArray("MenuItemScale100");
        QTest::newRow("10000 at 100%") << 10000 << QByteArray("MenuItemScale100");
        QTest::newRow("10000 at 50%") << 10000 << QByteArray("MenuItemScale50");
        QTest::newRow("123456 at 200%") << 123456 << QByteArray("MenuItemScale200");
        QTest::newRow("a million at 50%") << 1000000 << QByteArray("MenuItemScale50");
        QTest::newRow("a million at 75%") << 1000000 << QByteArray("MenuItemScale75");
    }
    void labelsShowTheirWholeText()
    {
        QFETCH(int, count);
        QFETCH(QByteArray, scale);
        // Only the last entry is a file: it is the one played.
        QList<QByteArray> names;
        names.reserve(count);
        for (int i = 0; i < count - 1; ++i)
            names << "/nowhere/m" + QByteArray::number(i) + ".mpg";
        names << f.file("the last one.mpg");
        f.load(names);
        f.player->SelectMovie(count - 1);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        f.play();
        QCOMPARE(f.player->State(), psPlaying);
        part<QAction>(scale.constData())->trigger();
        // arg() replaces both %1 at once: a count of 10000 gives "10000/10000", the widest text a
        // list of that size can show.
        const QString positions = QStringLiteral("%1/%1").arg(count);
        QCOMPARE(f.shown().positions, positions);

        QLabel* labels[] = {part<QLabel>("LabelDuration"), part<QLabel>("LabelCurrent"), part<QLabel>("LabelPositions")};
        // Compares the width of the text in the label's own font with the room inside its frame,
        // so a change of scale counts on both sides.
        auto whole = [](const QLabel* label) {
            return label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
        };
        // Tried again until it holds, because the new scale may reach the labels only after
        // further events are handled.
        for (const QLabel* label : labels)
            QTRY_VERIFY2(whole(label), qPrintable(QStringLiteral("%1 \"%2\" in %3 pixels")
                                                       .arg(label->objectName(), label->text())
                                                       .arg(label->contentsRect().width())));
        // Side by side from the left, inside their panel.
        QVERIFY(labels[0]->geometry().right() < labels[1]->geometry().left());
        // right() is the last pixel inside a rectangle, so "less than" the next left edge means
        // that the two share no column.
        QVERIFY(labels[1]->geometry().right() < labels[2]->geometry().left());
        QVERIFY(labels[2]->geometry().right() < labels[2]->parentWidget()->width());
    }

    void titlesAndApplicationTitle()
    {
        form->UpdateControls();
        QCOMPARE(form->ApplicationTitle(), QStringLiteral("Video CD Player"));   // empty list: the caption
        QVERIFY(form->Shown().title.isEmpty());

        // These paths need not exist, as nothing is played here: the title "clip" comes from the
        // name without its folder and ending.
        f.load({"/m/a.mpg", "/m/clip.mpg", "/m/c.mpg", "/m/d.mpg", "/m/e.mpg"});
        f.player->SelectMovie(1);
        QCOMPARE(form->Shown().title, QStringLiteral("clip"));
        QCOMPARE(form->ApplicationTitle(), QStringLiteral("clip - [2/5]"));

        // An ampersand in Qt's label texts can mark a shortcut letter; the title must come through
        // with it intact. No refresh is asked for, so the change of the field must reach the
        // window by itself.
        f.movies().SetMovieField(1, mfTitle, "Tom & Jerry");
        QCOMPARE(form->Shown().title, QStringLiteral("Tom & Jerry"));
        QCOMPARE(form->ApplicationTitle(), QStringLiteral("Tom & Jerry - [2/5]"));

        // A translated caption is what the title falls back to.
        f.player->ClearMovies();
        form->setProperty("Caption", QStringLiteral("Videoplayer"));
        // With no movie the caption is the whole title, without a "[n/m]" part.
        form->UpdateControls();
        QCOMPARE(form->ApplicationTitle(), QStringLiteral("Videoplayer"));
    }

    void loopClickRefreshes()
    {
        fill(2);
        // The last of two entries: Next is off without the loop, so the click alone can turn it
        // on.
        f.player->SelectMovie(1);
        QVERIFY(!form->Shown().nextEnabled);
        part<QCheckBox>("CheckBoxLoop")->click();
        QVERIFY(form->Shown().nextEnabled);
    }

    // The keys click a button only while it is enabled; Stop, Previous and
    // Next clear the close-at-end mode, which shows whether they ran.
    void shortcutsClickOnlyEnabledButtons()
    {
        // Shortcuts reach only an active window, so the keys below wait for that.
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form));
        fill(3);
        // Set as a witness: had a disabled button been clicked all the same, the flag would be
        // cleared even where the entry stays put.
        f.player->SetCloseAtEnd(true);

        QTest::keyClick(form, Qt::Key_X);   // Stop disabled: nothing is stopped
        QTest::keyClick(form, Qt::Key_C);   // Previous disabled at the first entry
        QCOMPARE(f.player->CurrentEntry(), 0);
        QVERIFY(f.player->CloseAtEnd());

        QTest::keyClick(form, Qt::Key_V);
        QCOMPARE(f.player->CurrentEntry(), 1);
        QVERIFY(!f.player->CloseAtEnd());

        f.player->SetCloseAtEnd(true);
        QTest::keyClick(form, Qt::Key_C);
        QCOMPARE(f.player->CurrentEntry(), 0);
        QVERIFY(!f.player->CloseAtEnd());

        // A disabled window (a modal one is open) takes no keys.
        f.player->SetCloseAtEnd(true);
        // The handler is called directly, first with the window enabled to show that it moves from
        // entry 0 to 1. With the window disabled, Previous would lead back to 0 if it were let
        // through, so staying at 1 proves the refusal.
        form->ItemButtonsClick(part<QAction>("ItemNext"));
        QCOMPARE(f.player->CurrentEntry(), 1);
        form->setEnabled(false);
        form->ItemButtonsClick(part<QAction>("ItemPrior"));
        QCOMPARE(f.player->CurrentEntry(), 1);
    }

    void checkBoxLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("lefts");
        // At 358 the span is 358 / (358/275) = 275, and its thirds 91.67, 183.33 and 275 round to
        // 92, 183 and 275. Added to the first box's 13 they give 105, 196 and 288. At 558 the span
        // rounds to 429, with thirds of 143.
        QTest::newRow("design") << 358 << QList<int>{13, 105, 196, 288};
        QTest::newRow("wider") << 558 << QList<int>{13, 156, 299, 442};
    }

    void checkBoxLayout()
    {
        QFETCH(int, width);
        QFETCH(QList<int>, lefts);
        QCOMPARE(form->CheckSpacing(), float(358.0 / 275.0));
        // The panel is 6 pixels narrower than the window; the check of its width below guards that
        // difference.
        form->resize(width + 6, form->height());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(part<QWidget>("PanelChecks")->width(), width);
        const QList<int> got{part<QCheckBox>("CheckBoxFullScreen")->x(), part<QCheckBox>("CheckBoxLoop")->x(),
                             part<QCheckBox>("CheckBoxOnTop")->x(), part<QCheckBox>("CheckBoxShuffle")->x()};
        QCOMPARE(got, lefts);
        QCOMPARE(part<QSlider>("TrackBar")->width(), part<QWidget>("PanelTracker")->width());
        QCOMPARE(part<QSlider>("TrackBar")->height(), part<QWidget>("PanelTracker")->height() - 5);
    }

    void checkBoxesOnANarrowPanel()
    {
        // Narrower than the window allows: the rule alone.
        const CheckBoxPlaces p = checkBoxPlaces(200, float(358.0 / 275.0), 13);
        // 200 / 1.3018 rounds to a span of 154; its thirds 51.33, 102.67 and 154, rounded and
        // added to 13, give these places.
        QCOMPARE(QList<int>({p.loop, p.onTop, p.shuffle}), QList<int>({64, 116, 167}));
    }

    void checkBoxesMinimumWidth_data()
    {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<float>("ratio");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("minimum");
        const float design = float(358.0 / 275.0);
        // Shuffle's end decides: 352 - 13 - 270 leaves its 69; at 351 the span rounds up to 270 as well.
        QTest::newRow("designed widths") << QList<int>{64, 60, 60, 69} << design << 0 << 352;
        // 361 gives a span of 277, and 13 + 277 + 69 + 2 = 361 just fits. 360 still rounds to 277
        // and is one pixel short.
        QTest::newRow("a border after Shuffle") << QList<int>{64, 60, 60, 69} << design << 2 << 361;
        // A long caption of Loop pushes On top: the thirds must be 120 apart.
        QTest::newRow("a long Loop caption") << QList<int>{64, 120, 60, 69} << design << 0 << 466;
        // The sentinel 1 << 15 is the answer when no width will do; the test stops there, as there
        // are no places to check.
        QTest::newRow("no ratio: no width fits") << QList<int>{64, 60, 60, 69} << 0.0f << 0 << (1 << 15);
    }
    void checkBoxesMinimumWidth()
    {
        QFETCH(QList<int>, widths);
        QFETCH(float, ratio);
        QFETCH(int, margin);
        QFETCH(int, minimum);
        const int w[4] = {widths[0], widths[1], widths[2], widths[3]};
        // The :: is needed: inside the class the plain name means this test slot, which hides the
        // free function.
        const int got = ::checkBoxesMinimumWidth(w, ratio, 13, margin);
        QCOMPARE(got, minimum);
        if (minimum == (1 << 15))
            return;
        const CheckBoxPlaces p = checkBoxPlaces(got, ratio, 13);
        QVERIFY(p.shuffle + w[3] + margin <= got);
        const CheckBoxPlaces narrower = checkBoxPlaces(got - 1, ratio, 13);
        // One pixel less must break at least one rule, which shows that the answer is the smallest
        // width and not merely a sufficient one. For the long Loop caption, 465 puts Loop at 132
        // and On top at 251, one short of 132 + 120.
        QVERIFY(narrower.loop < 13 + w[0] || narrower.onTop < narrower.loop + w[1]
                || narrower.shuffle < narrower.onTop + w[2] || narrower.shuffle + w[3] + margin > got - 1);
    }

    // However narrow the user or a zoom makes it, the window keeps every
    // control readable: the check boxes side by side, the track bar, the
    // time between the duration and the positions.
    void windowStopsAtItsControlsWidth()
    {
        // Asked for before the window is shown, and again below while it is on view, since the
        // limit must hold both ways.
        form->resize(200, form->height());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(form->width() > 200);
        QCOMPARE(form->width(), form->minimumWidth());
        form->resize(150, form->height());
        QCOMPARE(form->width(), form->minimumWidth());
        const QList<QCheckBox*> boxes{part<QCheckBox>("CheckBoxFullScreen"), part<QCheckBox>("CheckBoxLoop"),
                                      part<QCheckBox>("CheckBoxOnTop"), part<QCheckBox>("CheckBoxShuffle")};
        const auto* panelChecks = part<QFrame>("PanelChecks");
        for (int i = 0; i < boxes.size(); ++i) {
            QVERIFY(boxes[i]->width() >= boxes[i]->minimumSizeHint().width());
            // Allows the last pixel inside the panel's frame, but nothing past it.
            QVERIFY(boxes[i]->geometry().right() < panelChecks->contentsRect().right() + 1);
            if (i > 0)
                QVERIFY2(boxes[i - 1]->geometry().right() < boxes[i]->x(), qPrintable(boxes[i]->objectName()));
        }
        const auto* trackBar = part<QSlider>("TrackBar");
        QVERIFY(trackBar->width() >= trackBar->minimumSizeHint().width());
        const auto* current = part<QLabel>("LabelCurrent");
        const int time = current->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00"));
        QVERIFY(current->width() >= time);
        QVERIFY(part<QLabel>("LabelDuration")->geometry().right() < current->x());
        QVERIFY(current->geometry().right() < part<QLabel>("LabelPositions")->x());
    }

    void roundsHalvesToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rounded");
        // 0.5 and 2.5 tell this rule from rounding halves away from zero, which would give 1 and
        // 3; 1.5 and 91.5 show that it doesn't simply round halves down.
        QTest::newRow("0.5") << 0.5 << 0;
        QTest::newRow("1.5") << 1.5 << 2;
        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("91.5") << 91.5 << 92;
        QTest::newRow("-0.5") << -0.5 << 0;
        QTest::newRow("2.4999") << 2.4999 << 2;
    }

    void roundsHalvesToEven()
    {
        QFETCH(double, value);
        QFETCH(int, rounded);
        QCOMPARE(roundHalfEven(value), rounded);
    }

    void designedPlaces()
    {
        // Both buttons fill the same place, which works because the refresh leaves only one of
        // them visible at a time.
        QCOMPARE(part<QPushButton>("BitBtnPause")->geometry(), part<QPushButton>("BitBtnPlay")->geometry());
        QCOMPARE(part<TPanel>("PanelBottom")->height(), 109);
        QCOMPARE(part<TPanel>("PanelButtons")->width(), 137);
        QCOMPARE(part<QPushButton>("BitBtnPrior")->property("Tag").toInt(), -1);
        QCOMPARE(part<QPushButton>("BitBtnNext")->property("Tag").toInt(), 1);
        QCOMPARE(part<QAction>("ItemPlayPause")->shortcut(), QKeySequence(Qt::Key_Z));
        QCOMPARE(part<QAction>("MenuItemScale1")->property("Tag").toInt(), -1);
        // The anchors matter: without them any longer name containing the pattern would be counted
        // too.
        QCOMPARE(form->findChildren<QAction*>(QRegularExpression(QStringLiteral("^MenuItemDevice[0-9]+$"))).size(), 10);
        for (const char* name : {"PageControl", "TabSheetPreview", "PanelImage", "ImagePreview", "TabSheetMovie",
                                 "PanelShow", "LabelOffset", "PanelInfoBottom", "LabelDuration", "LabelCurrent",
                                 "PanelControls", "PanelTracker", "ItemShortcuts", "PopupMenu"})
            QVERIFY2(form->findChild<QObject*>(QString::fromLatin1(name)), name);
        // The timers are the player's, which ticks and opens the command line.
        for (const char* name : {"Timer", "TimerOpen"})
            QVERIFY2(f.player->findChild<QTimer*>(QString::fromLatin1(name)), name);
    }

    void systemMenuHasAboutInSixthPlace()
    {
        auto* systemMenu = form->findChild<SystemMenu*>();
        QVERIFY(systemMenu);
        const QStringList texts = systemMenu->texts();
        // Checked first, because a failed QCOMPARE leaves the test and so keeps the indexes below
        // within the list.
        QCOMPARE(texts.size(), 9);
        QVERIFY(texts[4].contains(QStringLiteral("Ma&ximize")));
        QCOMPARE(texts[5], QString());
        // Index 6 counts from 0 and includes the empty texts on either side, which set About
        // apart. Qt menus show what follows the tab as the shortcut.
        QCOMPARE(texts[6], QStringLiteral("&About...\tF1"));
        QCOMPARE(texts[7], QString());
    }
};

// Supplies main(), which creates the application object the widgets need and runs the slots. The
// class with Q_OBJECT is in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestMainWindowControls)
#include "test_mainwindow_controls.moc"
