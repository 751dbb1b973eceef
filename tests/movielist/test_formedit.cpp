// The Edit Movie Link dialog over the main window's list on the scripted
// device: what it shows, what OK writes and Cancel does not, the time edits,
// the player's position by Alt+Enter, the cover, and the input it refuses.
#include "editorfixture.h"

#include "widgets/imageex.h"
#include "model/mlsfile.h"
#include "movielist/timeedit.h"
#include "widgets/filedialogs.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace {
// A picture whose four quadrants differ: a mirrored or flipped copy differs.
QImage asymmetricPicture()
{
    // RGB32 is also the format the tests convert shown pictures to: QImage's comparison finds
    // images of different formats unequal even when they look the same.
    QImage image(40, 30, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 20, 15, Qt::red);
    p.fillRect(20, 0, 20, 15, Qt::green);
    p.fillRect(0, 15, 20, 15, Qt::blue);
    p.fillRect(20, 15, 20, 15, Qt::yellow);
    p.fillRect(3, 3, 4, 4, Qt::black);
    return image;
}
} // namespace

// Drives the dialog through its own controls and then reads the main window's list to see what was
// stored. Qt Test calls init() and cleanup() around each test and each data row, so a test starts
// with a new main window, editor and dialog and leaves nothing behind for the next one.
class TestFormEdit : public QObject {
    Q_OBJECT
    EditorFixture f;

    // Asked of the fixture anew at each use, since every init() makes another dialog; a pointer
    // kept across tests would dangle.
    TFormEdit* dialog() const { return f.edit; }

    // The dialog shown over the editor for entry index, as "&Edit..." does,
    // but without a loop of its own so that the test can act on it.
    void openFor(int index)
    {
        // The dialog learns its entry from the editor's SelectedIndex(), through the function
        // EditorFixture::init() hands it, so the selection has to be set before show().
        f.editor->ListBoxMovies->setItemIndex(index);
        dialog()->show();
        dialog()->activateWindow();
        // Focus and key handling need an active window. A failed QVERIFY returns from this helper
        // alone; the calling test goes on, already marked as failed.
        QVERIFY(QTest::qWaitForWindowActive(dialog()));
    }

    // Types over the whole edit, as after selecting all of it.
    void type(TTimeEdit* edit, const QString& keys)
    {
        // Callers give the digits without colons; the edit sets them into its places, so 010203
        // becomes 01:02:03.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, keys);
    }

    // Leaves the edit with Tab, as the user does; refusals come a moment later.
    void leave(TTimeEdit* edit)
    {
        QTest::keyClick(edit, Qt::Key_Tab);
        // Runs what the change of focus has queued. A test that expects a box still waits for it
        // with QTRY_COMPARE.
        QCoreApplication::processEvents();
    }

    // With no box shown the index is -1, for which value() returns a null string where at() would
    // assert.
    QString lastBox() const { return f.boxTexts().value(f.boxTexts().size() - 1); }

private slots:
    void initTestCase() { EditorFixture::initTestCase(); }
    void init() { f.init(); }
    void cleanup() { f.cleanup(); }

    void showsTheEntry_data()
    {
        // OK is pressed with nothing changed by the user, so lineAfterOk shows which fields OK
        // rewrites of its own accord.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<QByteArray>("lineAfterOk");
        // Without a title the dialog shows the file name less folder and extension. That is for
        // show: OK does not store it, and the line keeps its single field.
        QTest::newRow("untitled, no times") << QByteArray("\"/m/clip one.mpg\"") << "clip one" << " 0:00:00"
                                            << " 0:00:00" << false << QByteArray("\"/m/clip one.mpg\"");
        // The missing stop shows as 0:00:00 but is not written, so the line gets no fifth field.
        QTest::newRow("start without stop") << QByteArray("/m/a.mpg,T,,\" 0:00:10\"") << "T" << " 0:00:10"
                                            << " 0:00:00" << true << QByteArray("/m/a.mpg,T,,\" 0:00:10\"");
        QTest::newRow("stop without start") << QByteArray("/m/a.mpg,T,,,\" 1:02:03\"") << "T" << " 0:00:00"
                                            << " 1:02:03" << true << QByteArray("/m/a.mpg,T,,,\" 1:02:03\"");
        QTest::newRow("two-digit hours") << QByteArray("/m/a.mpg,T,,12:34:56,13:00:00") << "T" << "12:34:56"
                                         << "13:00:00" << true << QByteArray("/m/a.mpg,T,,12:34:56,13:00:00");
        // Texts that are no time show as 0:00:00 with the selection off. OK then empties both
        // fields, while their commas stay.
        QTest::newRow("times that are none") << QByteArray("/m/a.mpg,T,,25:00:00,abc") << "T" << " 0:00:00"
                                             << " 0:00:00" << false << QByteArray("/m/a.mpg,T,,,");
        // The time is rewritten in 24-hour form. 13:00:00 has no blank and so loses the quotes
        // that 1:00 PM needed.
        QTest::newRow("afternoon") << QByteArray("/m/a.mpg,T,,\"1:00 PM\"") << "T" << "13:00:00" << " 0:00:00"
                                   << true << QByteArray("/m/a.mpg,T,,13:00:00");
        // Two parts are hours and minutes, so 0:01 is one minute and not one second. The field
        // after the stop is not the dialog's and has to survive OK.
        QTest::newRow("fields after the stop") << QByteArray("/m/a.mpg,,,0:01,,extra") << "a" << " 0:01:00"
                                               << " 0:00:00" << true << QByteArray("/m/a.mpg,,,\" 0:01:00\",,extra");
    }
    void showsTheEntry()
    {
        QFETCH(QByteArray, line);
        const QByteArray list = QFile::encodeName(f.dir->path()) + "/one.mls";
        // Written as a list file, so that the program itself splits the line into its fields,
        // quotes and all.
        writeTestFile(list, line + "\r\n");
        f.load({list});
        openFor(0);
        QTEST(dialog()->EditTitle->text(), "title");
        QTEST(dialog()->EditStart->EditText(), "start");
        QTEST(dialog()->EditStop->EditText(), "stop");
        QTEST(dialog()->CheckBoxSelection->isChecked(), "selection");
        // Checked before OK, since isVisible() is false for the children of a closed dialog
        // whatever the check box says.
        QCOMPARE(dialog()->GroupBoxSelection->isVisible(), dialog()->CheckBoxSelection->isChecked());
        QVERIFY(dialog()->EditTitle->hasFocus());
        dialog()->ButtonOK->click();
        QVERIFY(!dialog()->isVisible());
        QTEST(f.player->Movies().Lines().value(0), "lineAfterOk");
    }

    // Captions in another language: the buttons grow to their texts, the
    // cover's column and the dialog with them; the designed texts keep the
    // designed places.
    void captionsShowWhole_data()
    {
        QTest::addColumn<QByteArray>("strings");   // empty: no strings file
        QTest::addColumn<bool>("designed");
        QTest::newRow("designed texts") << QByteArray() << true;
        // The captions are UTF-8 bytes. The literal of ButtonOK is broken after \x9c and \x9f
        // because the letters that follow, b and e, are hex digits and would be taken into the
        // escape.
        QTest::newRow("German") << QByteArray(
            "[FormEdit]\r\n"
            "LabelImage.Caption=Titelbild\r\n"
            "ButtonClear.Caption=&Entfernen\r\n"
            "ButtonImage.Caption=&Durchsuchen...\r\n"
            "CheckBoxSelection.Caption=&Ausschnitt abspielen\r\n"
            "ButtonOK.Caption=\xc3\x9c" "bernehmen und schlie\xc3\x9f" "en\r\n"
            "ButtonCancel.Caption=Abbrechen\r\n") << false;
    }
    void captionsShowWhole()
    {
        QFETCH(QByteArray, strings);
        QFETCH(bool, designed);
        const QByteArray file = QFile::encodeName(f.dir->path()) + "/merlodisc.str";
        if (!strings.isEmpty())
            writeTestFile(file, strings);
        // The name has to be in force before the dialog is built. Locals are destroyed in reverse
        // order, so the window goes first and the former name is restored after it.
        StringsFileInForce in(strings.isEmpty() ? QByteArray() : file);
        // A dialog of this test's own: the fixture's was built in init(), before the strings file
        // was set. It is measured without being shown, and its index function names no entry.
        TFormEdit window(f.player, [] { return -1; });
        // Proves that the strings file was read; with the designed texts still in place the checks
        // below would pass without testing any growth.
        if (!designed)
            QCOMPARE(window.ButtonImage->text(), QStringLiteral("&Durchsuchen..."));
        const QStringList cut = CutCaptions(&window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        // The right-hand column keeps its size and its distance from the cover.
        QCOMPARE(window.EditTitle->width(), 242);
        QCOMPARE(window.EditTitle->x() - (window.PanelImage->x() + window.PanelImage->width()), 6);
        QCOMPARE(window.width() - (window.EditTitle->x() + window.EditTitle->width()), 5);
        // However wide the captions are, the second button ends within the cover's column. In the
        // designed layout both end at 133: the button at 73 + 60, the cover at 386 - 5 - 242 - 6.
        QVERIFY(window.ButtonImage->x() + window.ButtonImage->width() <= window.PanelImage->x() + window.PanelImage->width());
        if (designed) {
            QCOMPARE(window.size(), QSize(386, 194));
            QCOMPARE(window.ButtonClear->geometry(), QRect(5, 136, 60, 21));
            QCOMPARE(window.ButtonImage->geometry(), QRect(73, 136, 60, 21));
            QCOMPARE(window.ButtonOK->geometry(), QRect(0, 4, 75, 21));
            QCOMPARE(window.ButtonCancel->geometry(), QRect(80, 4, 75, 21));
            QCOMPARE(window.PanelButtons->width(), 160);
        }
    }

    void okWritesTitleCoverAndSelection()
    {
        const QByteArray cover = QFile::encodeName(f.dir->path()) + "/cover art.bmp";
        QVERIFY(asymmetricPicture().save(QFile::decodeName(cover), "BMP"));
        f.load({"/m/a.mpg", "/m/b.mpg"});
        openFor(1);
        dialog()->EditTitle->setText(QStringLiteral("Bee, \"the\" movie"));
        // The answer has to be in place before the click, which asks for the file name at once.
        f.answerDialogs({cover});
        dialog()->ButtonImage->click();
        // The picture is loaded apart from the click and arrives later, so the comparison is
        // repeated until it holds or the time runs out.
        QTRY_COMPARE(dialog()->ImageLink->Picture()->image().convertToFormat(QImage::Format_RGB32), asymmetricPicture());
        dialog()->CheckBoxSelection->setChecked(true);
        type(dialog()->EditStart, QStringLiteral("010203"));
        leave(dialog()->EditStart);
        dialog()->ButtonOK->click();
        // The title is quoted for its comma, blanks and quotes, and the quotes inside it are
        // doubled; the cover is quoted for the blank in its name. The start was typed with a
        // leading 0 and needs none. The stop is still 0:00:00 and adds no field.
        QCOMPARE(f.player->Movies().Lines().value(1),
                 QByteArray("/m/b.mpg,\"Bee, \"\"the\"\" movie\",\"") + cover + "\",01:02:03");
        // Not the current entry: the preview is not touched.
        QVERIFY(partOf<TImageEx>(f.form, "ImagePreview")->Picture()->isEmpty());
    }

    void okOnTheCurrentEntryReplacesThePreview()
    {
        const QByteArray cover = QFile::encodeName(f.dir->path()) + "/front.bmp";
        QVERIFY(asymmetricPicture().save(QFile::decodeName(cover), "BMP"));
        // Loading makes entry 0 the current one, so what OK writes here concerns the main window
        // too.
        f.load({"/m/a.mpg"});
        openFor(0);
        f.answerDialogs({cover});
        dialog()->ButtonImage->click();
        // OK before the picture has shown in the dialog: the preview gets it.
        dialog()->ButtonOK->click();
        QTRY_COMPARE(partOf<TImageEx>(f.form, "ImagePreview")->Picture()->image().convertToFormat(QImage::Format_RGB32),
                     asymmetricPicture());

        // Clear, then OK: no cover, and an empty preview.
        openFor(0);
        // Waits for the stored cover, so that Clear removes a picture that is there and not one
        // still being loaded.
        QTRY_VERIFY(!dialog()->ImageLink->Picture()->isEmpty());
        dialog()->ButtonClear->click();
        dialog()->ButtonOK->click();
        // No waiting here: there is nothing to decode, so the field and the preview have to be
        // empty as soon as OK returns.
        QCOMPARE(f.player->Movies().GetMovieField(0, mfCover), QByteArray());
        QVERIFY(partOf<TImageEx>(f.form, "ImagePreview")->Picture()->isEmpty());
    }

    // A cover in PNG or WebP is offered by Browse, shown in the dialog and,
    // for the current entry, on the main window's preview.
    void coverFormats_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QString>("filter");
        QTest::newRow("png") << "cover art.png" << QByteArray("png") << "Portable Network Graphics (*.png)";
        // The upper-case ending checks that the format is found whatever the case of the name,
        // while the filter itself is in lower case.
        QTest::newRow("webp") << "cover art.WEBP" << QByteArray("webp") << "WebP Image (*.webp)";
    }
    void coverFormats()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(QString, filter);
        const QByteArray cover = QFile::encodeName(f.dir->path() + QLatin1Char('/') + name);
        QImageWriter writer(QFile::decodeName(cover), format);
        writer.setQuality(100);   // lossless, where the format has both
        // Fails with the writer's own message where Qt has no plugin for the format, which is the
        // case for WebP without Qt's additional image formats.
        QVERIFY2(writer.write(asymmetricPicture()), qPrintable(writer.errorString()));
        const QStringList offered = QtNameFilters(dialog()->OpenPictureDialog->Filter());
        QVERIFY2(offered.contains(filter), qPrintable(offered.join(QLatin1Char('|'))));
        // Besides a filter of its own, each format has to be in the first one, which therefore
        // takes in PNG and WebP alike.
        QVERIFY2(offered.value(0).contains(QLatin1String("*.") + QString::fromLatin1(format)), qPrintable(offered.value(0)));
        f.load({"/m/a.mpg"});
        openFor(0);
        f.answerDialogs({cover});
        dialog()->ButtonImage->click();
        // A picture that was refused would have raised a box by now; this tells so at once, where
        // the wait below would just run out of time.
        QCOMPARE(f.boxTexts(), QStringList());
        QTRY_COMPARE(dialog()->ImageLink->Picture()->image().convertToFormat(QImage::Format_RGB32), asymmetricPicture());
        dialog()->ButtonOK->click();
        QCOMPARE(f.player->Movies().GetMovieField(0, mfCover), cover);
        QTRY_COMPARE(partOf<TImageEx>(f.form, "ImagePreview")->Picture()->image().convertToFormat(QImage::Format_RGB32),
                     asymmetricPicture());
    }

    void uncheckingSelectionEmptiesTheTimes()
    {
        f.load({"/m/a.mpg"});
        f.player->Movies().SetMovieField(0, mfStart, " 0:00:10");
        f.player->Movies().SetMovieField(0, mfStop, " 0:01:00");
        openFor(0);
        dialog()->CheckBoxSelection->setChecked(false);
        QVERIFY(!dialog()->GroupBoxSelection->isVisible());
        dialog()->ButtonOK->click();
        // Setting the times has stretched the line to five fields. Emptying them does not shorten
        // it again, hence the four commas.
        QCOMPARE(f.player->Movies().Lines().value(0), QByteArray("/m/a.mpg,,,,"));
    }

    void leavingATimeKeepsStartBeforeStop_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("stop");
        QTest::addColumn<bool>("editStart");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("startAfter");
        QTest::addColumn<QString>("stopAfter");
        // The start becomes 0:05:00, past the stop of 0:02:00, so the stop follows it. The edit
        // that was typed in keeps its leading 0; the one moved by the dialog has a blank in that
        // place.
        QTest::newRow("start past the stop raises the stop")
            << QByteArray(" 0:00:01") << QByteArray(" 0:02:00") << true << "000500" << "00:05:00" << " 0:05:00";
        // A stop of 0 stands for no stop, so there is no order to keep and the start may be
        // anything.
        QTest::newRow("a stop of 0 is never raised")
            << QByteArray(" 0:00:01") << QByteArray() << true << "000500" << "00:05:00" << " 0:00:00";
        // The edit just left wins and the other one gives way: the stop of 0:01:00 pulls the start
        // down from 0:05:00.
        QTest::newRow("stop before the start lowers the start")
            << QByteArray(" 0:05:00") << QByteArray(" 0:06:00") << false << "000100" << " 0:01:00" << "00:01:00";
        QTest::newRow("in order, nothing moves")
            << QByteArray(" 0:00:01") << QByteArray(" 0:02:00") << true << "000100" << "00:01:00" << " 0:02:00";
    }
    void leavingATimeKeepsStartBeforeStop()
    {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, stop);
        QFETCH(bool, editStart);
        QFETCH(QString, typed);
        f.load({"/m/a.mpg"});
        f.player->Movies().SetMovieField(0, mfStart, start);
        f.player->Movies().SetMovieField(0, mfStop, stop);
        openFor(0);
        TTimeEdit* edit = editStart ? dialog()->EditStart : dialog()->EditStop;
        type(edit, typed);
        leave(edit);
        QTEST(dialog()->EditStart->EditText(), "startAfter");
        QTEST(dialog()->EditStop->EditText(), "stopAfter");
        QVERIFY(f.boxTexts().isEmpty());
    }

    void hoursAreStoredAsTyped()
    {
        // A one-digit hour keeps its blank, and so its quotes in the file.
        f.load({"/m/a.mpg"});
        openFor(0);
        dialog()->CheckBoxSelection->setChecked(true);
        // The blank takes the first hour place and the five digits the rest, which gives "
        // 0:00:10".
        type(dialog()->EditStart, QStringLiteral(" 00010"));
        type(dialog()->EditStop, QStringLiteral("100000"));
        // click() does not move the focus, so EditStop has not been left yet: OK has to take its
        // text as it stands.
        dialog()->ButtonOK->click();
        const QByteArray saved = QFile::encodeName(f.dir->path()) + "/hours.mls";
        f.player->Movies().SaveMovies(saved);
        QList<QByteArray> lines;
        // Reads the raw lines back from the file, so that the quotes are compared as well as the
        // values.
        QVERIFY(ReadMovieListFile(saved, lines));
        QCOMPARE(lines, QList<QByteArray>{"/m/a.mpg,,,\" 0:00:10\",10:00:00"});
    }

    void cancelChangesNothing()
    {
        const QByteArray list = QFile::encodeName(f.dir->path()) + "/list.mls";
        // The lone byte \xe9 is not valid UTF-8 and x is a sixth field. Both would show a line
        // that had been taken apart and put together again, as whole lines are compared at the
        // end.
        writeTestFile(list, "\"/m/a b.mpg\",\"Title \xe9\",/m/c.bmp,\" 0:00:05\",\" 0:10:00\",x\r\n/m/d.mpg\r\n");
        f.load({list});
        const QList<QByteArray> before = f.player->Movies().Lines();
        openFor(0);
        dialog()->EditTitle->setText(QStringLiteral("Other"));
        dialog()->ButtonClear->click();
        type(dialog()->EditStart, QStringLiteral("010101"));
        QTest::keyClick(dialog()->EditStart, Qt::Key_Escape);   // undoes the typing...
        QCOMPARE(dialog()->EditStart->EditText(), QStringLiteral(" 0:00:05"));
        QVERIFY(dialog()->isVisible());
        QTest::keyClick(dialog()->EditStart, Qt::Key_Escape);   // ...then cancels
        QVERIFY(!dialog()->isVisible());
        // The same with the Cancel button, on an entry that is nothing but a path: anything
        // written would add fields to its line.
        openFor(1);
        dialog()->EditTitle->setText(QStringLiteral("Another"));
        dialog()->CheckBoxSelection->setChecked(true);
        type(dialog()->EditStop, QStringLiteral("000100"));
        dialog()->ButtonCancel->click();
        QCOMPARE(f.player->Movies().Lines(), before);
    }

    void titleIsWrittenAsTheUserLeftIt_data()
    {
        QTest::addColumn<QByteArray>("title");      // as the list holds it
        QTest::addColumn<QString>("replaced");      // set by the user; null: kept
        QTest::addColumn<QString>("typed");         // then typed at its end
        QTest::addColumn<QByteArray>("stored");
        // Decoded as UTF-8, the bytes \xe9, \xff and \xfe become replacement characters, and the
        // shown text turned back into bytes would differ. An untouched title therefore has to stay
        // as the bytes it was.
        const QByteArray noText = "Caf\xe9 \xff\xfe, \"x\"";
        // Longer than a line edit holds by default, with bytes that are no text.
        const QByteArray longBytes = "A \"long\", " + QByteArray(40000, 'x') + " \xe9nd";
        // Plain ASCII, so that it passes through the edit and back unchanged. With its 40000
        // letters it is beyond QLineEdit's default limit of 32767, and a cut would show by the
        // missing end.
        const QByteArray longText = "A \"long\", " + QByteArray(40000, 'y') + " end";
        QTest::newRow("bytes that are no text, untouched") << noText << QString() << QString() << noText;
        QTest::newRow("a long title, untouched") << longBytes << QString() << QString() << longBytes;
        QTest::newRow("a long title, a letter added") << longText << QString() << "!" << longText + "!";
        QTest::newRow("replaced") << noText << QStringLiteral("Caf\u00e9") << QString()
                                  << QStringLiteral("Caf\u00e9").toLocal8Bit();
        QTest::newRow("replaced by a long title") << noText << QString::fromLatin1(longText) << QString() << longText;
    }
    void titleIsWrittenAsTheUserLeftIt()
    {
        QFETCH(QByteArray, title);
        QFETCH(QString, replaced);
        QFETCH(QString, typed);
        f.load({"/m/a.mpg", "/m/b.mpg"});
        f.player->Movies().SetMovieField(0, mfTitle, title);
        const QList<QByteArray> before = f.player->Movies().Lines();
        openFor(0);
        // Null and empty differ here: QString() leaves the title alone, while an empty text that
        // is not null would be set and clear it.
        if (!replaced.isNull())
            dialog()->EditTitle->setText(replaced);
        if (!typed.isEmpty()) {
            // Moves the cursor to the end and drops any selection; a letter typed over a selected
            // title would replace it.
            dialog()->EditTitle->end(false);
            QTest::keyClicks(dialog()->EditTitle, typed);
        }
        dialog()->ButtonOK->click();
        QVERIFY(!dialog()->isVisible());
        QFETCH(QByteArray, stored);
        QCOMPARE(f.player->Movies().GetMovieField(0, mfTitle), stored);
        // Where the title is to stay, the lines have to stay too, down to their quoting.
        if (stored == title)
            QCOMPARE(f.player->Movies().Lines(), before);
    }

    void okWritesTheEntryItWasOpenedFor()
    {
        // Linked, the selection follows the current entry even while the
        // dialog is open (a command from outside the windows moves it).
        f.load(f.files(3));
        f.showEditor();
        f.editor->CheckBoxLink->setChecked(true);
        openFor(0);
        f.form->BitBtnSkipClick(partOf<QPushButton>(f.form, "BitBtnNext"));
        // Makes sure that the selection has really moved off the edited entry; without that the
        // test would prove nothing about the index OK uses.
        QCOMPARE(f.editor->SelectedIndex(), 1);
        dialog()->EditTitle->setText(QStringLiteral("First"));
        dialog()->ButtonOK->click();
        // The selection is at 1 by now, yet entry 0 has the new title. The other two have none of
        // their own and go by their file names.
        QCOMPARE(f.titles().join(QLatin1Char(' ')), QStringLiteral("First m1 m2"));
    }

    void positionButtons_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("current");   // the edited entry is the current one
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("stateAfter");
        // Opening the dialog for the movie being played pauses it, so that the position stands
        // still while it is taken over. In the last row another entry is edited; the movie then
        // plays on and the buttons are off, since its position says nothing about that entry.
        QTest::newRow("current, playing") << int(psPlaying) << true << true << int(psPaused);
        QTest::newRow("current, paused") << int(psPaused) << true << true << int(psPaused);
        // A seek while paused leads to psPositioned, a state apart from psPaused, in which the
        // position is not offered.
        QTest::newRow("current, paused after a seek") << int(psPositioned) << true << false << int(psPositioned);
        QTest::newRow("current, stopped") << int(psClosed) << true << false << int(psClosed);
        QTest::newRow("another, playing") << int(psPlaying) << false << false << int(psPlaying);
    }
    void positionButtons()
    {
        QFETCH(int, state);
        QFETCH(bool, current);
        QFETCH(bool, enabled);
        const QList<QByteArray> paths = f.files(2);
        f.mci->setMovie(paths[0], 100000, QSize(352, 288));
        f.load(paths);
        if (state != psClosed) {
            f.play();
            f.tick(8);   // four seconds in
        }
        // psPositioned is reached by way of a pause, so both states need this step and one of them
        // the drag after it.
        if (state == psPaused || state == psPositioned)
            f.form->BitBtnPauseClick();
        if (state == psPositioned)
            f.dragTo(20);
        QCOMPARE(int(f.player->State()), state);
        // Read before the dialog opens, so that a position changed by the opening or the pausing
        // would show in the edits.
        const int position = f.player->PositionSec();
        openFor(current ? 0 : 1);
        QCOMPARE(dialog()->SpeedButtonStart->isEnabled(), enabled);
        QCOMPARE(dialog()->SpeedButtonStop->isEnabled(), enabled);
        QTEST(int(f.player->State()), "stateAfter");

        dialog()->CheckBoxSelection->setChecked(true);
        // The start comes first. When it is left the stop is still 0 and is not raised; the stop
        // then gets the same time, which counts as in order. With the buttons disabled the key
        // changes neither edit.
        for (TTimeEdit* edit : {dialog()->EditStart, dialog()->EditStop}) {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Return, Qt::AltModifier);
            QCOMPARE(edit->EditText(), enabled ? LinkTimeText(SecondsToTime(position)) : QStringLiteral(" 0:00:00"));
        }
        QVERIFY(dialog()->isVisible());   // Alt+Enter is no OK
        // The loop compares with a text made from PositionSec(); this one is spelled out, so the
        // position of five seconds is itself checked.
        if (enabled)
            QCOMPARE(dialog()->EditStop->EditText(), QStringLiteral(" 0:00:05"));

        // Neither OK nor Cancel resumes a movie that the dialog paused.
        dialog()->ButtonOK->click();
        QTEST(int(f.player->State()), "stateAfter");
    }

    // The Stop field reached as a person reaches it, and a time typed there
    // the short way: it is completed, with no box.
    void typedTimesAreCompleted_data()
    {
        QTest::addColumn<int>("reach");   // 0 Tab, 1 the label's key, 2 a click
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QByteArray>("stored");
        // A short entry is read from its right end: 5 is five seconds, 130 is one minute and
        // thirty seconds. Seconds above 59 carry, so 75 becomes 0:01:15, and a sign is dropped.
        // Typed colons fix the places instead: 2:: is two hours.
        QTest::newRow("Tab, seconds") << 0 << "5" << " 0:00:05" << QByteArray(" 0:00:05");
        QTest::newRow("the label's key, minutes and seconds") << 1 << "130" << " 0:01:30" << QByteArray(" 0:01:30");
        QTest::newRow("a click, seconds that carry") << 2 << "75" << " 0:01:15" << QByteArray(" 0:01:15");
        QTest::newRow("Tab, a sign and a digit") << 0 << "-1" << " 0:00:01" << QByteArray(" 0:00:01");
        QTest::newRow("a click, hours") << 2 << "2::" << " 2:00:00" << QByteArray(" 2:00:00");
    }
    void typedTimesAreCompleted()
    {
        QFETCH(int, reach);
        QFETCH(QString, keys);
        f.load({"/m/a.mpg"});
        // The edit holds a time before it is reached, so the keys have to replace all of it; a
        // remaining 1 in the hours would show in the result.
        f.player->Movies().SetMovieField(0, mfStop, " 1:00:00");
        openFor(0);
        TTimeEdit* edit = dialog()->EditStop;
        if (reach == 0) {
            // The focus is put elsewhere first, so that the edit really receives it, and with the
            // reason that a Tab key would give.
            dialog()->EditStart->setFocus();
            edit->setFocus(Qt::TabFocusReason);
        } else if (reach == 1) {
            // Sent to the dialog and not to the edit: the shortcut of the label is what has to
            // bring the focus over.
            QTest::keyClick(dialog(), Qt::Key_O, Qt::AltModifier);
        } else {
            // Near the left end, where the cursor would go on the first place.
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(3, edit->height() / 2));
        }
        QVERIFY(edit->hasFocus());
        QTest::keyClicks(edit, keys);
        leave(edit);
        QTEST(edit->EditText(), "stop");
        QCOMPARE(f.boxTexts(), QStringList());
        dialog()->ButtonOK->click();
        QVERIFY(!dialog()->isVisible());
        QTEST(f.player->Movies().GetMovieField(0, mfStop), "stored");
    }

    void refusedTimes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a time") << "999999" << "'99:99:99' is not a valid time";
        QTest::newRow("hours past the day") << "240000" << "'24:00:00' is not a valid time";
        // The 60 seconds would carry to 24:00:00, which is past the day's last second, so the time
        // is refused. The message quotes the text as typed, before any carrying.
        QTest::newRow("seconds that carry past the day") << "235960" << "'23:59:60' is not a valid time";
    }
    void refusedTimes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        f.load({"/m/a.mpg"});
        f.player->Movies().SetMovieField(0, mfStart, " 0:00:10");
        const QList<QByteArray> before = f.player->Movies().Lines();
        openFor(0);
        type(dialog()->EditStart, typed);
        leave(dialog()->EditStart);
        QTRY_COMPARE(f.boxTexts().size(), 1);
        QCOMPARE(lastBox(), message);
        QVERIFY(dialog()->EditStart->hasFocus());

        // OK refuses as well, and writes nothing.
        dialog()->ButtonOK->click();
        // OK checks the time within the click, so its box is counted without waiting, unlike the
        // one that came from leaving the edit.
        QCOMPARE(f.boxTexts().size(), 2);
        QCOMPARE(lastBox(), message);
        QVERIFY(dialog()->isVisible());
        QCOMPARE(f.player->Movies().Lines(), before);

        // Escape gives back what the edit held.
        dialog()->EditStart->setFocus();
        QTest::keyClick(dialog()->EditStart, Qt::Key_Escape);
        QVERIFY(dialog()->isVisible());
        QCOMPARE(dialog()->EditStart->EditText(), QStringLiteral(" 0:00:10"));
        // The time given back is valid, so OK now closes the dialog, and writing the same time
        // again leaves the line as it was.
        dialog()->ButtonOK->click();
        QVERIFY(!dialog()->isVisible());
        QCOMPARE(f.player->Movies().Lines(), before);
    }

    void coverThatIsNoPictureIsRefused()
    {
        const QByteArray good = QFile::encodeName(f.dir->path()) + "/good.bmp";
        QVERIFY(asymmetricPicture().save(QFile::decodeName(good), "BMP"));
        const QByteArray bad = QFile::encodeName(f.dir->path()) + "/not a picture.jpg";
        // The name has a picture's ending but the content is text, so the refusal has to come from
        // reading the file.
        writeTestFile(bad, "this is text, not a picture");
        f.load({"/m/a.mpg"});
        f.player->Movies().SetMovieField(0, mfCover, good);
        const QList<QByteArray> before = f.player->Movies().Lines();
        openFor(0);
        f.answerDialogs({bad});
        dialog()->ButtonImage->click();
        QCOMPARE(f.boxTexts().size(), 1);
        QVERIFY2(lastBox().contains(QFile::decodeName(bad)), qPrintable(lastBox()));
        // The answer to the file dialog had put the refused name here. The earlier one has to be
        // back, with its picture still shown, for OK to change nothing.
        QCOMPARE(dialog()->OpenPictureDialog->FileName, good);
        QTRY_COMPARE(dialog()->ImageLink->Picture()->image().convertToFormat(QImage::Format_RGB32), asymmetricPicture());
        dialog()->ButtonOK->click();
        QCOMPARE(f.player->Movies().Lines(), before);
    }

    void largeCoversShowAtTheFrameSize()
    {
        // The dialog opens at once with the placeholder; the cover follows,
        // decoded for the frame, and OK on the current entry gives the main
        // window's preview one decoded for its own size.
        const QByteArray big = mediaPath("big.jpg");   // 6000 x 3000
        // Gives the main window's preview a size larger than the dialog's frame, as checked
        // further down. With equal sizes a picture passed on from the dialog could not be told
        // from one decoded anew.
        f.form->resize(600, 600);
        f.form->show();
        f.load({"/m/a.mpg"});
        f.player->Movies().SetMovieField(0, mfCover, big);
        // Looked at as it opens, before any event: a waiting for the window
        // would give the decoding time to end on a busy machine.
        f.editor->ListBoxMovies->setItemIndex(0);
        dialog()->show();
        QVERIFY(dialog()->ImageLink->Loading());
        QVERIFY(dialog()->ImageLink->Picture()->isEmpty());
        dialog()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog()));
        const QSize frame = dialog()->ImageLink->size();
        // The picture is fitted whole into the frame with its 2:1 shape kept: a frame of 100 x 100
        // would get 100 x 50.
        QTRY_COMPARE(dialog()->ImageLink->Picture()->image().size(),
                     QSize(6000, 3000).scaled(frame, Qt::KeepAspectRatio));
        // The size of the file's picture stays known although the image held is the reduced one.
        QCOMPARE(dialog()->ImageLink->PictureOwnSize(), QSize(6000, 3000));
        dialog()->ButtonOK->click();
        const QSize preview = partOf<TImageEx>(f.form, "ImagePreview")->size();
        QVERIFY(preview.width() > frame.width());
        QTRY_COMPARE(partOf<TImageEx>(f.form, "ImagePreview")->Picture()->image().size(),
                     QSize(6000, 3000).scaled(preview, Qt::KeepAspectRatio));
    }

    void browsePreviewShowsThePicturesOwnSize()
    {
        // The stock dialog with our preview: the picture is reduced to the
        // frame, the label tells its own size.
        const QByteArray small = QFile::encodeName(f.dir->path()) + "/small cover.bmp";
        QVERIFY(asymmetricPicture().save(QFile::decodeName(small), "BMP"));
        f.load({"/m/a.mpg"});
        openFor(0);
        dialog()->OpenPictureDialog->FileName = mediaPath("big.jpg");
        QString firstLabel, secondLabel;
        QSize firstShown;
        // Execute() runs a loop of its own and returns when the dialog is closed, so the steps are
        // queued beforehand and run inside that loop. A failed check in here ends just this
        // function, which is why the results are kept in variables and looked at again after
        // Execute().
        QTimer::singleShot(0, dialog(), [&] {
            auto* browse = dialog()->findChild<QFileDialog*>();
            QVERIFY(browse);
            // Placed after the check of browse, since the destructor calls through the pointer.
            ClosedAfter closed{browse};
            auto* preview = browse->findChild<TImageEx*>(QStringLiteral("ImagePreview"));
            auto* label = browse->findChild<QLabel*>(QStringLiteral("LabelPreviewSize"));
            QVERIFY(preview && label);
            QTRY_COMPARE(label->text(), QStringLiteral("6000 x 3000"));
            firstLabel = label->text();
            firstShown = preview->Picture()->image().size();
            // The object name of the name field in Qt's own file dialog; a dialog of the platform
            // would have no such child.
            auto* name = browse->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(QFile::decodeName(small));   // typed in full
            QTRY_COMPARE(label->text(), QStringLiteral("40 x 30"));
            secondLabel = label->text();
            QCOMPARE(preview->Picture()->image().convertToFormat(QImage::Format_RGB32), asymmetricPicture());
        });
        // ClosedAfter rejects the dialog, so Execute() reports that nothing was chosen.
        QVERIFY(!dialog()->OpenPictureDialog->Execute(dialog()));
        QCOMPARE(firstLabel, QStringLiteral("6000 x 3000"));
        QVERIFY2(firstShown.width() <= 150 && firstShown.height() <= 150, qPrintable(QDebug::toString(firstShown)));
        QCOMPARE(secondLabel, QStringLiteral("40 x 30"));
    }

    void lineBreaksAreRefused()
    {
        // A file may be named so on this system; a list line cannot hold it.
        const QByteArray cover = QFile::encodeName(f.dir->path()) + "/two\nlines.bmp";
        // A real picture, so that the cover passes the reading of its content and the name alone
        // is left to object to.
        QVERIFY(asymmetricPicture().save(QFile::decodeName(cover), "BMP"));
        f.load({"/m/a.mpg"});
        const QList<QByteArray> before = f.player->Movies().Lines();
        openFor(0);
        f.answerDialogs({cover});
        dialog()->ButtonImage->click();
        dialog()->ButtonOK->click();
        // Browse has taken the file; the refusal comes with OK. Comparing with the dialog's own
        // property keeps the test free of the wording.
        QCOMPARE(lastBox(), dialog()->property("LineBreakMessage").toString());
        QVERIFY(dialog()->isVisible());
        QCOMPARE(f.player->Movies().Lines(), before);

        // Takes the first cause away, so that the title is the one thing left that can be refused.
        dialog()->ButtonClear->click();
        dialog()->EditTitle->setText(QStringLiteral("one\r\ntwo"));
        // Whether a line edit keeps a line break in its text is up to Qt. If it does not, none can
        // reach the list and there is nothing to refuse.
        if (dialog()->EditTitle->text().contains(QLatin1Char('\n'))) {
            dialog()->ButtonOK->click();
            // The second box: the first was for the cover.
            QCOMPARE(f.boxTexts().size(), 2);
            QCOMPARE(f.player->Movies().Lines(), before);
        }
        dialog()->ButtonCancel->click();
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestFormEdit)
#include "test_formedit.moc"
