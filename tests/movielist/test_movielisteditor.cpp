// The Movie List Editor over the main window's list on the scripted device:
// what it shows, its buttons and keys, Linked, reordering by drag, adding,
// saving and dropping files, and the main window's keys while it has the focus.
#include "editorfixture.h"

#include "model/moviepaths.h"
#include "platform/exception.h"
#include "platform/settings.h"

#include <QAction>
#include <QCheckBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Pixels of a region darker than mid-grey: how much ink a row carries.
int inkIn(const QImage& image, const QRect& rect)
{
    // QRect's right() and bottom() lie inside the rectangle, hence the <= in both loops. The
    // rectangle is used as image pixels, which holds for a grab at a device pixel ratio of 1.
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++ink;
    return ink;
}

// Walks the columns from the right edge inwards and returns the x of the first that holds a dark
// pixel, or -1 for a row without ink.
int rightmostInk(const QImage& image, const QRect& rect)
{
    for (int x = rect.right(); x >= rect.left(); --x)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 128)
                return x;
    return -1;
}

// Files dragged in from outside and let go over a widget.
void dropOn(QWidget* target, QPoint point, const QMimeData& data)
{
    // The toolkit would send a drop only to a widget that accepted the enter event. Events sent by
    // hand skip that step, so the acceptance is checked here. QVERIFY returns without a value on
    // failure, so the function has to be void.
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
}

// Gives one character per button, '+' for enabled, in the order SaveAs, Clear, Copy, Edit, Delete,
// Skip, Up, Down. The rows of buttonStates are written in that order, so a change here has to be
// made there too.
QString enabledStates(TFormMovieList* e)
{
    QString s;
    for (QPushButton* b : {e->ButtonSaveAs, e->ButtonClear, e->ButtonCopy, e->ButtonEdit, e->ButtonDelete,
                           e->ButtonSkip, e->ButtonUp, e->ButtonDown})
        s += b->isEnabled() ? QLatin1Char('+') : QLatin1Char('-');
    return s;
}

// Written by the bytes of its name, which need not be text.
void writeBytes(const QByteArray& path, const QByteArray& bytes)
{
    // The system calls take the name as raw bytes; going through a QString could change a byte
    // that is no valid text. A short write counts as a failure too.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY2(fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size(), path.constData());
    ::close(fd);
}

// The marker text for a file that cannot be opened keeps it apart from an empty one, which
// saveAsWritesTheList expects after saving an empty list.
QByteArray readAll(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return "<unreadable>";
    QByteArray out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    ::close(fd);
    return out;
}
} // namespace

// Drives the editor through its buttons, keys and handlers and then looks at four things: the
// order of the titles, the selected index, the player's current entry and state, and the commands
// the scripted device received. Tests usually clear the recorded commands just before the action
// under test, so that loading and starting a movie do not count. Indexes are zero-based with -1
// for none; the label shows them one-based.
class TestMovieListEditor : public QObject {
    Q_OBJECT
    EditorFixture f;

    TFormMovieList* editor() const { return f.editor; }
    TMovieListBox* list() const { return f.editor->ListBoxMovies; }

private slots:
    // QtTest calls these slots by their names: initTestCase once before the tests, init and
    // cleanup round each data row of each test.
    void initTestCase() { EditorFixture::initTestCase(); }
    void init() { f.init(); }
    void cleanup() { f.cleanup(); }

    // Captions in another language: the buttons grow to their texts and
    // the window with them, the list keeps its room; the designed texts
    // keep the designed places.
    void captionsShowWhole_data()
    {
        QTest::addColumn<QByteArray>("strings");   // empty: no strings file
        QTest::addColumn<bool>("designed");
        QTest::newRow("designed texts") << QByteArray() << true;
        // The literal is split after \x9f because a hex escape takes in all hex digits that
        // follow, and the 'e' of "en" is one. The other escapes are followed by letters that are
        // no hex digits.
        QTest::newRow("German") << QByteArray(
            "[FormMovieList]\r\n"
            "ButtonClose.Caption=Schlie\xc3\x9f" "en\r\n"
            "ButtonAdd.Caption=&Hinzuf\xc3\xbcgen aus...\r\n"
            "ButtonSaveAs.Caption=&Speichern unter...\r\n"
            "ButtonClear.Caption=&Alle l\xc3\xb6schen\r\n"
            "ButtonEdit.Caption=&Bearbeiten...\r\n"
            "ButtonCopy.Caption=K&opieren\r\n"
            "ButtonSkip.Caption=Springe &zu\r\n"
            "ButtonDelete.Caption=&L\xc3\xb6schen\r\n"
            "ButtonUp.Caption=Nach &oben\r\n"
            "ButtonDown.Caption=Nach &unten\r\n"
            "CheckBoxLink.Caption=Mit der Wiedergabe verkn\xc3\xbcpft\r\n") << false;
    }
    void captionsShowWhole()
    {
        QFETCH(QByteArray, strings);
        QFETCH(bool, designed);
        const QByteArray file = QFile::encodeName(f.dir->path()) + "/merlodisc.str";
        if (!strings.isEmpty())
            writeTestFile(file, strings);
        // Put in force before the window is built, and for the rest of the test. An empty name
        // stands for the row without a strings file.
        StringsFileInForce in(strings.isEmpty() ? QByteArray() : file);
        TFormMovieList window(f.player);
        // Shows that the German texts really arrived; otherwise the row would pass with the
        // designed captions and prove nothing about growth.
        if (!designed)
            QVERIFY(window.ButtonAdd->text().startsWith(QStringLiteral("&Hinzuf")));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList cut = CutCaptions(&window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        // The list as wide as designed beside the buttons, and no narrower
        // at the window's least width.
        QCOMPARE(window.ListBoxMovies->width() + 6, 344 - 82);
        window.resize(window.minimumWidth(), window.height());
        // The new size reaches the window and its layout through the event loop, so both widths
        // are waited for. At the least width 172 - 82 = 90 pixels are left for the list's panel,
        // whatever the captions.
        QTRY_COMPARE(window.width(), window.minimumWidth());
        QTRY_COMPARE(window.PanelList->width(), 172 - 82);
        QVERIFY(CutCaptions(&window).isEmpty());
        if (designed) {
            QCOMPARE(window.ButtonAdd->geometry(), QRect(4, 36, 75, 21));
            QCOMPARE(window.ButtonCopy->geometry(), QRect(3, 140, 75, 21));
            QCOMPARE(window.ButtonDown->geometry(), QRect(4, 236, 75, 21));
            QCOMPARE(window.CheckBoxLink->geometry(), QRect(4, 264, 77, 17));
            QCOMPARE(window.PanelControls->width(), 82);
            QCOMPARE(window.minimumWidth(), 172);
        }
    }

    void positionsLabel_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("selectedAfter");
        // Unlinked, the label reads selected/current/count, counted from one with 0 for none:
        // selected 0 and current 1 of 3 give "1/2/3". Linked, the selection is the current entry
        // and its number is left out.
        QTest::newRow("unlinked, first selected") << 3 << 1 << 0 << false << "1/2/3" << 0;
        QTest::newRow("linked") << 3 << 1 << 0 << true << "2/3" << 1;
        QTest::newRow("unlinked, none selected") << 3 << 1 << -1 << false << "0/2/3" << -1;
        QTest::newRow("empty") << 0 << -1 << -1 << false << "0/0/0" << -1;
        QTest::newRow("empty, linked") << 0 << -1 << -1 << true << "0/0" << -1;
    }
    void positionsLabel()
    {
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(int, selected);
        QFETCH(bool, linked);
        f.load(f.files(count));
        if (current >= 0)
            f.player->SelectMovie(current);
        // Set before the tick, so that in the linked row the selection starts on another entry and
        // has to move from 0 to the current 1.
        list()->setItemIndex(selected);
        editor()->CheckBoxLink->setChecked(linked);
        editor()->UpdatePositions();
        QTEST(editor()->LabelPositions->text(), "label");
        QTEST(editor()->SelectedIndex(), "selectedAfter");
    }

    void buttonStates_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("selected");
        // SaveAs Clear Copy Edit Delete Skip Up Down
        QTest::addColumn<QString>("states");
        // Edit and Delete need a selection; Skip needs one that is not the current entry; Up and
        // Down go off at the ends of the list. Copy stays on without a selection as long as there
        // are entries.
        QTest::newRow("empty") << 0 << -1 << -1 << "--------";
        QTest::newRow("current selected at the top") << 3 << 0 << 0 << "+++++--+";
        QTest::newRow("another selected in the middle") << 3 << 0 << 1 << "++++++++";
        QTest::newRow("last selected") << 3 << 0 << 2 << "+++++++-";
        // Down is on without a selection although Up is off: -1 is not the last index, 2, but
        // neither is it past the first.
        QTest::newRow("none selected") << 3 << 0 << -1 << "+++----+";
        QTest::newRow("single entry") << 1 << 0 << 0 << "+++++---";
    }
    void buttonStates()
    {
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(int, selected);
        QFETCH(QString, states);
        f.load(f.files(count));
        if (current >= 0)
            f.player->SelectMovie(current);
        list()->setItemIndex(selected);
        editor()->UpdatePositions();
        QCOMPARE(enabledStates(editor()), states);
    }

    void currentEntryIsBold()
    {
        // Three entries with the same title: only the weight tells them apart.
        f.load({"/a/same.mpg", "/b/same.mpg", "/c/same.mpg"});
        f.player->SelectMovie(1);
        f.showEditor();
        // A selected row is painted with a highlight, which would change its count of dark pixels
        // for a reason other than the weight of its text.
        list()->setItemIndex(-1);
        editor()->window()->setFocus();   // no focus frame on the list
        // Grabs the list anew at each call, so the second set of counts shows what is painted
        // after the change of entry.
        auto inks = [&] {
            const QImage shot = list()->viewport()->grab().toImage();
            QList<int> out;
            for (int i = 0; i < 3; ++i)
                out << inkIn(shot, list()->ItemRect(i));
            return out;
        };
        QList<int> ink = inks();
        // The two unmarked rows must match to the pixel, since their titles are the same; the bold
        // one has to carry more ink than either.
        QVERIFY2(ink[1] > ink[0] && ink[1] > ink[2] && ink[0] == ink[2], qPrintable(QDebug::toString(ink)));
        f.player->SelectMovie(2);   // the mark follows without a reload
        ink = inks();
        QVERIFY2(ink[2] > ink[0] && ink[2] > ink[1] && ink[0] == ink[1], qPrintable(QDebug::toString(ink)));
    }

    void longTitleIsCutAndWideningShowsMore()
    {
        // 300 wide letters overrun the list both before and after it is widened, so the right end
        // of the ink marks the cut in both cases.
        f.load({"/m/" + QByteArray(300, 'W') + ".mpg"});
        f.showEditor();
        list()->setItemIndex(-1);
        editor()->window()->setFocus();
        const QRect row = list()->ItemRect(0);
        const int narrow = rightmostInk(list()->viewport()->grab().toImage(), row);
        // Rules out a title that is not drawn at all, or cut far too early, which would pass the
        // margin check below.
        QVERIFY(narrow > row.width() / 2);
        QVERIFY2(narrow <= row.right() - 2, "the title runs past its margin");
        editor()->resize(editor()->width() + 300, editor()->height());
        QTRY_VERIFY(list()->ItemRect(0).width() >= row.width() + 300);
        const int wide = rightmostInk(list()->viewport()->grab().toImage(), list()->ItemRect(0));
        // The row gains 300 pixels, but a cut falls between letters, so 50 pixels of play are
        // allowed.
        QVERIFY2(wide > narrow + 250, qPrintable(QStringLiteral("%1 %2").arg(narrow).arg(wide)));
    }

    void dragAndDrop_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("onto");   // -1: below the last item
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("selectedAfter");
        QTest::addColumn<int>("currentAfter");
        // The dragged entry ends at the index it was dropped onto. The current entry stays the
        // same movie and its index follows: with m0 moved from 0 to 2, a current m1 goes from 1 to
        // 0.
        QTest::newRow("0 onto 2, dragging the current") << 0 << 2 << 0 << "m1 m2 m0 m3 m4" << 2 << 2;
        QTest::newRow("0 onto 2, across the current") << 0 << 2 << 1 << "m1 m2 m0 m3 m4" << 2 << 0;
        QTest::newRow("3 onto 1, current after both") << 3 << 1 << 4 << "m0 m3 m1 m2 m4" << 1 << 4;
        QTest::newRow("3 onto 1, across the current") << 3 << 1 << 2 << "m0 m3 m1 m2 m4" << 1 << 3;
        // A drop below the last item moves the entry to index 0, not to the end, and so pushes the
        // current m0 to 1.
        QTest::newRow("below the last goes to the top") << 3 << -1 << 0 << "m3 m0 m1 m2 m4" << 0 << 1;
        QTest::newRow("last onto first") << 4 << 0 << 4 << "m4 m0 m1 m2 m3" << 0 << 0;
    }
    void dragAndDrop()
    {
        QFETCH(int, from);
        QFETCH(int, onto);
        QFETCH(int, current);
        f.load(f.files(5));
        f.player->SelectMovie(current);
        f.showEditor();
        list()->setItemIndex(from);
        // Either the middle of the target row or a point three row heights under the middle of the
        // fifth and last one, where there is no item.
        const QPoint point = onto >= 0 ? list()->ItemRect(onto).center()
                                       : list()->ItemRect(4).center() + QPoint(0, 3 * TMovieListBox::ItemHeight);
        QVERIFY(editor()->ListBoxMoviesDragOver(list(), point, TMovieListBox::DragEnter));
        // The frame marks the item under the pointer; below the last item the drag is accepted but
        // there is nothing to frame, so -1 is expected there as well.
        QCOMPARE(list()->dragFrame(), onto);
        QVERIFY(editor()->ListBoxMoviesDragOver(list(), point, TMovieListBox::DragMove));
        // The leave event removes the frame before the drop is made, so the drop has to find its
        // target from the point it is given.
        editor()->ListBoxMoviesDragOver(list(), point, TMovieListBox::DragLeave);
        QCOMPARE(list()->dragFrame(), -1);
        editor()->ListBoxMoviesDragDrop(list(), point);
        QTEST(f.titles().join(QLatin1Char(' ')), "order");
        QTEST(editor()->SelectedIndex(), "selectedAfter");
        QTEST(f.player->CurrentEntry(), "currentAfter");
    }

    void dragIsRefusedOnItselfAndFromElsewhere()
    {
        f.load(f.files(5));
        f.showEditor();
        list()->setItemIndex(2);
        QObject stranger;
        // An entry cannot be dropped on itself, and a drag from another source is refused even
        // over a row that would take one from the list.
        QVERIFY(!editor()->ListBoxMoviesDragOver(list(), list()->ItemRect(2).center(), TMovieListBox::DragMove));
        QVERIFY(!editor()->ListBoxMoviesDragOver(&stranger, list()->ItemRect(4).center(), TMovieListBox::DragMove));
        QVERIFY(editor()->ListBoxMoviesDragOver(list(), list()->ItemRect(4).center(), TMovieListBox::DragMove));
        // The accepted move leaves item 4 as the target. The stranger's drop on that same item
        // must still change nothing, so the drop has to check its source itself.
        QCOMPARE(editor()->DragOverIndex, 4);
        editor()->ListBoxMoviesDragDrop(&stranger, list()->ItemRect(4).center());
        QCOMPARE(f.titles().join(QLatin1Char(' ')), QStringLiteral("m0 m1 m2 m3 m4"));
    }

    void moveKeys_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("selectedAfter");
        QTest::addColumn<int>("currentAfter");   // the first entry is current before
        // At either end the key changes nothing. Without a selection it selects the first entry
        // and moves none, whichever key it is.
        QTest::newRow("up on the first") << 0 << int(Qt::Key_Up) << "m0 m1 m2" << 0 << 0;
        QTest::newRow("down on the last") << 2 << int(Qt::Key_Down) << "m0 m1 m2" << 2 << 0;
        QTest::newRow("up without selection") << -1 << int(Qt::Key_Up) << "m0 m1 m2" << 0 << 0;
        QTest::newRow("down without selection") << -1 << int(Qt::Key_Down) << "m0 m1 m2" << 0 << 0;
        QTest::newRow("down in the middle") << 1 << int(Qt::Key_Down) << "m0 m2 m1" << 2 << 0;
        // Moving m1 up past the current m0 pushes that one to index 1; the mark stays with the
        // movie, not with the place.
        QTest::newRow("up in the middle") << 1 << int(Qt::Key_Up) << "m1 m0 m2" << 0 << 1;
        QTest::newRow("down on the current") << 0 << int(Qt::Key_Down) << "m1 m0 m2" << 1 << 1;
    }
    void moveKeys()
    {
        QFETCH(int, selected);
        QFETCH(int, key);
        f.load(f.files(3));
        f.showEditor();
        list()->setItemIndex(selected);
        // The buttons may be disabled; the keys act all the same.
        f.key(key, Qt::ControlModifier);
        QTEST(f.titles().join(QLatin1Char(' ')), "order");
        QTEST(editor()->SelectedIndex(), "selectedAfter");
        QTEST(f.player->CurrentEntry(), "currentAfter");
    }

    void moveOnASingleEntryLeavesNoSelection()
    {
        // Differs from Down on the last of three entries, which keeps its selection: with a single
        // entry the key leaves none.
        f.load(f.files(1));
        f.showEditor();
        f.key(Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(editor()->SelectedIndex(), -1);
        QCOMPARE(f.titles(), QStringList{QStringLiteral("m0")});
    }

    void deleteKey_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("selectedAfter");
        QTest::addColumn<int>("currentAfter");
        QTest::addColumn<bool>("stopped");
        // Deleting index 1 moves the current entry from 3 to 2 without stopping it. The selection
        // keeps its index and so lands on the entry that slid into the gap.
        QTest::newRow("before the current") << 3 << 1 << true << "m0 m2 m3" << 1 << 2 << false;
        QTest::newRow("the last, current") << 3 << 3 << true << "m0 m1 m2" << 2 << 2 << true;
        // The entry that slides into the current one's place becomes current, but the player is
        // stopped and the new entry is not started.
        QTest::newRow("the current in the middle") << 1 << 1 << true << "m0 m2 m3" << 1 << 1 << true;
        QTest::newRow("after the current") << 0 << 2 << true << "m0 m1 m3" << 2 << 0 << false;
        QTest::newRow("no selection") << 0 << -1 << true << "m0 m1 m2 m3" << -1 << 0 << false;
    }
    void deleteKey()
    {
        QFETCH(int, current);
        QFETCH(int, selected);
        QFETCH(bool, playing);
        f.load(f.files(4));
        f.player->SelectMovie(current);
        if (playing)
            f.play();
        f.showEditor();
        list()->setItemIndex(selected);
        // Drops the OPEN that play() caused, so that one found below could come from the deletion
        // alone.
        f.mci->clearCommands();
        f.key(Qt::Key_Delete);
        QTEST(f.titles().join(QLatin1Char(' ')), "order");
        QTEST(editor()->SelectedIndex(), "selectedAfter");
        QTEST(f.player->CurrentEntry(), "currentAfter");
        QFETCH(bool, stopped);
        // Each row starts with a movie playing, so a closed player here is the work of the
        // deletion.
        QCOMPARE(f.player->State() == psClosed, stopped);
        QCOMPARE(f.sent().contains(QStringLiteral("OPEN")), false);   // nothing new plays
    }

    void linkedDeleteOfTheLastCurrentEntry()
    {
        f.load(f.files(4));
        f.player->SelectMovie(3);
        f.play();
        f.showEditor();
        editor()->CheckBoxLink->setChecked(true);
        f.mci->clearCommands();
        f.key(Qt::Key_Delete);
        QCOMPARE(f.titles().join(QLatin1Char(' ')), QStringLiteral("m0 m1 m2"));
        QCOMPARE(f.player->CurrentEntry(), 2);
        QCOMPARE(editor()->SelectedIndex(), 2);
        QCOMPARE(f.player->State(), psClosed);
        // With the link on, a selection made by the user starts the chosen entry. The move of the
        // selection from 3 to 2 comes from the deletion and must not count as such a choice.
        QVERIFY(!f.sent().contains(QStringLiteral("OPEN")));
        QCOMPARE(editor()->LabelPositions->text(), QStringLiteral("3/3"));
    }

    void copySelectsTheCopyAndKeepsTheCurrent()
    {
        f.load(f.files(3));
        f.player->SelectMovie(1);
        f.play();
        f.showEditor();
        list()->setItemIndex(1);
        f.mci->clearCommands();
        editor()->ButtonCopy->click();
        // The copy goes to the end of the list, not next to its original, so the indexes of the
        // other entries and the running movie are untouched.
        QCOMPARE(f.titles().join(QLatin1Char(' ')), QStringLiteral("m0 m1 m2 m1"));
        QCOMPARE(editor()->SelectedIndex(), 3);
        QCOMPARE(f.player->CurrentEntry(), 1);
        QCOMPARE(f.player->State(), psPlaying);
        QVERIFY(f.sent().isEmpty());
        QCOMPARE(editor()->LabelPositions->text(), QStringLiteral("4/2/4"));
    }

    void skipTo_data()
    {
        QTest::addColumn<int>("state");      // of the current entry 0
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("currentAfter");
        QTest::addColumn<int>("stateAfter");
        QTest::addColumn<QString>("commands");   // opening and closing
        // Whether the new entry starts depends on the state before: playing goes on with the new
        // entry, paused closes the old one and stops there, stopped just changes the entry. On the
        // current entry the command plays or resumes, and resuming needs no new OPEN.
        QTest::newRow("another entry while playing") << int(psPlaying) << 2 << 2 << int(psPlaying) << "CLOSE OPEN";
        QTest::newRow("another entry while paused") << int(psPaused) << 2 << 2 << int(psClosed) << "CLOSE";
        QTest::newRow("another entry while stopped") << int(psClosed) << 1 << 1 << int(psClosed) << "";
        QTest::newRow("the current, stopped") << int(psClosed) << 0 << 0 << int(psPlaying) << "OPEN";
        QTest::newRow("the current, paused") << int(psPaused) << 0 << 0 << int(psPlaying) << "";
        QTest::newRow("the current, playing") << int(psPlaying) << 0 << 0 << int(psPlaying) << "";
    }
    void skipTo()
    {
        QFETCH(int, state);
        QFETCH(int, selected);
        const QList<QByteArray> paths = f.files(3);
        f.load(paths);
        // A paused start is reached by playing first and then pressing the main window's pause
        // button, as a user would get there.
        if (state != psClosed)
            f.play();
        if (state == psPaused)
            f.form->BitBtnPauseClick();
        // Set so that the end of the test can tell whether the skip cleared it.
        f.player->SetCloseAtEnd(true);
        f.showEditor();
        list()->setItemIndex(selected);
        f.mci->clearCommands();
        f.key(Qt::Key_Space);
        f.settle();
        QTEST(f.player->CurrentEntry(), "currentAfter");
        QTEST(int(f.player->State()), "stateAfter");
        QStringList commands;
        // Commands other than OPEN and CLOSE are left out, so the rows state just which movies are
        // opened and closed and in what order.
        for (const QString& c : f.sent())
            if (c == QLatin1String("OPEN") || c == QLatin1String("CLOSE"))
                commands << c;
        QTEST(commands.join(QLatin1Char(' ')), "commands");
        QFETCH(int, currentAfter);
        // The state alone would not tell which file is playing; the last OPEN has to name the
        // entry that became current.
        if (f.player->State() == psPlaying && f.sent().contains(QStringLiteral("OPEN")))
            QCOMPARE(f.mci->commands(MCI_OPEN).last().element, paths[currentAfter]);
        if (selected != 0)
            QVERIFY(!f.player->CloseAtEnd());   // a change of entry is the user's command
    }

    void doubleClickSkipsToTheEntry()
    {
        const QList<QByteArray> paths = f.files(3);
        f.load(paths);
        f.play();
        f.showEditor();
        f.mci->clearCommands();
        // The link is off here, so a single click would merely select; the double-click does what
        // Space does in skipTo.
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, list()->ItemRect(2).center());
        f.settle();
        QCOMPARE(f.player->CurrentEntry(), 2);
        QCOMPARE(f.player->State(), psPlaying);
        QCOMPARE(f.mci->commands(MCI_OPEN).last().element, paths[2]);
    }

    void linkedFollowsTheCurrentEntry()
    {
        const QList<QByteArray> paths = f.files(4);
        f.load(paths);
        f.showEditor();
        editor()->CheckBoxLink->setChecked(true);
        // The tick alone brings the selection to the current entry, before anything has been
        // played.
        QCOMPARE(editor()->SelectedIndex(), 0);
        f.player->SelectMovie(2);   // the program's change of entry
        QCOMPARE(editor()->SelectedIndex(), 2);
        QCOMPARE(editor()->LabelPositions->text(), QStringLiteral("3/4"));

        // A click while a movie plays stops it and plays the clicked entry.
        f.play();
        f.player->SetCloseAtEnd(true);
        f.mci->clearCommands();
        f.clickItem(1);
        f.settle();
        QCOMPARE(f.player->CurrentEntry(), 1);
        QCOMPARE(f.player->State(), psPlaying);
        // The old movie must be closed before the new one is opened, so CLOSE has to be the first
        // command sent.
        QCOMPARE(f.sent().first(), QStringLiteral("CLOSE"));
        QCOMPARE(f.mci->commands(MCI_OPEN).last().element, paths[1]);
        QVERIFY(!f.player->CloseAtEnd());

        // So does a key.
        f.key(Qt::Key_Down);
        QCOMPARE(f.player->CurrentEntry(), 2);
        QCOMPARE(f.mci->commands(MCI_OPEN).last().element, paths[2]);

        // A selection that no user made is taken back.
        list()->selectionModel()->setCurrentIndex(editor()->Titles->index(0), QItemSelectionModel::ClearAndSelect);
        // The change came through the selection model without a click or key, so the editor puts
        // the selection back on the current entry instead of moving the player to entry 0.
        QCOMPARE(editor()->SelectedIndex(), 2);
        QCOMPARE(f.player->CurrentEntry(), 2);
    }

    void unlinkedClickOnlySelects()
    {
        f.load(f.files(3));
        f.play();
        f.showEditor();
        f.mci->clearCommands();
        f.clickItem(2);
        // Selecting and playing are separate without the link: the selection moves to 2 while
        // entry 0 plays on and the device receives nothing.
        QCOMPARE(editor()->SelectedIndex(), 2);
        QCOMPARE(f.player->CurrentEntry(), 0);
        QVERIFY(f.sent().isEmpty());
        QCOMPARE(editor()->LabelPositions->text(), QStringLiteral("3/1/3"));
        // A right-click chooses nothing.
        QTest::mouseClick(list()->viewport(), Qt::RightButton, {}, list()->ItemRect(0).center());
        QCOMPARE(editor()->SelectedIndex(), 2);
    }

    void whatLooksSelectedIsSelected_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<int>("selected");   // before; the second entry is current and plays
        QTest::addColumn<int>("selectedAfter");
        QTest::newRow("click below the last row") << "click below" << false << 2 << 2;
        QTest::newRow("double-click below the last row") << "double-click below" << false << 2 << 2;
        QTest::newRow("linked, click below the last row") << "click below" << true << 1 << 1;
        QTest::newRow("linked, double-click below the last row") << "double-click below" << true << 1 << 1;
        // The view keeps a focused row apart from the selected ones. A row that has just the focus
        // is not selected, so -1 is expected although the focus stands on row 2.
        QTest::newRow("the focus alone on a row") << "focus alone" << false << 2 << -1;
    }
    void whatLooksSelectedIsSelected()
    {
        QFETCH(QString, action);
        QFETCH(bool, linked);
        QFETCH(int, selected);
        QFETCH(int, selectedAfter);
        f.load(f.files(3));
        f.player->SelectMovie(1);
        f.play();
        f.showEditor();
        editor()->CheckBoxLink->setChecked(linked);
        list()->setItemIndex(selected);
        editor()->UpdatePositions();
        f.mci->clearCommands();
        const QPoint below = list()->ItemRect(2).center() + QPoint(0, 3 * TMovieListBox::ItemHeight);
        if (action == QLatin1String("click below")) {
            QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, below);
        } else if (action == QLatin1String("double-click below")) {
            QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, below);
        } else {
            list()->selectionModel()->clearSelection();
            // NoUpdate moves the focus without touching the selection, which the line above has
            // emptied.
            list()->selectionModel()->setCurrentIndex(editor()->Titles->index(selected), QItemSelectionModel::NoUpdate);
            editor()->UpdatePositions();
        }
        QCOMPARE(editor()->SelectedIndex(), selectedAfter);
        // Nothing else plays.
        QCOMPARE(f.player->CurrentEntry(), 1);
        QCOMPARE(f.player->State(), psPlaying);
        QVERIFY2(!f.sent().contains(QStringLiteral("OPEN")), qPrintable(f.sent().join(' ')));
        // The highlight, the label and the buttons tell the same.
        QVERIFY(list()->hasFocus());
        const QImage shot = list()->viewport()->grab().toImage();
        const QColor highlight = list()->palette().color(QPalette::Active, QPalette::Highlight);
        for (int i = 0; i < 3; ++i) {
            const QRect row = list()->ItemRect(i);
            // Taken near the right edge at half height, past the end of these short titles, so the
            // pixel shows the background and not a letter.
            const QColor seen = shot.pixelColor(row.right() - 3, row.center().y());
            // The three colour differences are added up and may reach 23, which leaves room for
            // small deviations in painting.
            const bool marked = qAbs(seen.red() - highlight.red()) + qAbs(seen.green() - highlight.green())
                                    + qAbs(seen.blue() - highlight.blue()) < 24;
            QVERIFY2(marked == (i == selectedAfter), qPrintable(QStringLiteral("row %1").arg(i)));
        }
        QCOMPARE(editor()->LabelPositions->text(), linked ? QStringLiteral("2/3")
                                                          : QStringLiteral("%1/2/3").arg(selectedAfter + 1));
        QCOMPARE(editor()->ButtonEdit->isEnabled(), selectedAfter >= 0);
        QCOMPARE(editor()->ButtonDelete->isEnabled(), selectedAfter >= 0);
    }

    void reloadKeepsTheSelectionInPlace_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("removeAt");
        QTest::addColumn<int>("selectedAfter");
        // A removeAt of -1 means that an entry is renamed instead, which also reloads the list but
        // leaves its length alone. With nothing selected, the reload selects the first entry.
        QTest::newRow("nothing selected: the first") << -1 << -1 << 0;
        // The index is kept, not the entry: after m0 is deleted, index 1 holds m2.
        QTest::newRow("the same place") << 1 << 0 << 1;
        QTest::newRow("past the new end: the last") << 2 << 2 << 1;
    }
    void reloadKeepsTheSelectionInPlace()
    {
        QFETCH(int, selected);
        QFETCH(int, removeAt);
        f.load(f.files(3));
        list()->setItemIndex(selected);
        if (removeAt >= 0)
            f.player->Movies().DeleteMovie(removeAt);
        else
            f.player->Movies().SetMovieField(1, mfTitle, "Renamed");
        QTEST(editor()->SelectedIndex(), "selectedAfter");
    }

    void editorFollowsTheListWhileHidden()
    {
        f.load(f.files(3));
        QVERIFY(!editor()->isVisible());
        // The hidden list already holds the entries. Were it filled on showing only, the changes
        // below would not reach it until then.
        QCOMPARE(list()->count(), 3);
        f.player->Movies().SetMovieField(1, mfTitle, "Second, renamed");
        f.player->ClearMovies();
        QCOMPARE(list()->count(), 0);
        f.load({"/x/one.mpg", "/x/two.mpg"});
        f.showEditor();
        // Without a title of its own an entry is shown by its file name, less folder and
        // extension.
        QCOMPARE(editor()->Titles->title(1), QStringLiteral("two"));
        QCOMPARE(editor()->SelectedIndex(), 0);
        QCOMPARE(editor()->LabelPositions->text(), QStringLiteral("1/1/2"));
        QVERIFY(list()->hasFocus());
    }

    void addFromResolvesAgainstTheChosenFolder()
    {
        // A folder whose name holds a blank, quotes and a byte that is no UTF-8.
        const QByteArray folder = QFile::encodeName(f.dir->path()) + "/my \"lists\" \xff";
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
        const QByteArray listFile = folder + "/evening.mls";
        // The first line has a quoted name with a blank and a title with doubled quotes, which
        // stand for single ones. The second leaves the title empty and names a cover, so both file
        // and cover have to be resolved against the folder of the list.
        writeBytes(listFile, "\"sub dir/a clip.mpg\",\"A, quoted \"\"title\"\"\"\r\nb.mpg,,cover.jpg\r\n");
        f.load({f.file("first.mpg")});
        f.play();
        f.showEditor();
        f.mci->clearCommands();
        f.answerDialogs({listFile, folder + "/c clip.mpg"});
        f.key(Qt::Key_Insert);
        // One entry was there; the list file brings two and the movie chosen with it one more, in
        // the order they were chosen.
        QCOMPARE(f.player->Movies().MovieCount(), 4);
        QCOMPARE(f.player->Movies().GetMovieField(1, mfFile), folder + "/sub dir/a clip.mpg");
        QCOMPARE(f.player->Movies().GetMovieField(1, mfTitle), QByteArray("A, quoted \"title\""));
        QCOMPARE(f.player->Movies().GetMovieField(2, mfFile), folder + "/b.mpg");
        QCOMPARE(f.player->Movies().GetMovieField(2, mfCover), folder + "/cover.jpg");
        QCOMPARE(f.player->Movies().GetMovieField(3, mfFile), folder + "/c clip.mpg");
        // Compared as bytes, since the folder's last byte is not valid UTF-8 and would not survive
        // a trip through text.
        QCOMPARE(CurrentDirectory(), folder);
        QCOMPARE(f.player->CurrentEntry(), 0);
        QCOMPARE(f.player->State(), psPlaying);
        QVERIFY(f.sent().isEmpty());

        f.answerDialogs({});   // cancelled
        editor()->ButtonAdd->click();
        QCOMPARE(f.player->Movies().MovieCount(), 4);
    }

    void addDialogFilters_data()
    {
        QTest::addColumn<QString>("filter");   // as the dialog shows it
        QTest::addColumn<QStringList>("shown");
        const QString cue = QStringLiteral("disc \"one\".cue");
        const QStringList playlists{"radio.pls", "from vlc.xspf", "old.m3u", "new.m3u8"};
        QTest::newRow("lists") << "Movie lists (*.mls)" << QStringList{"evening.mls"};
        QTest::newRow("playlists") << "Playlists (*.m3u *.m3u8 *.pls *.xspf)" << playlists;
        // The patterns are in lower case while AVSEQ01.DAT and DISC.NRG are not, so the row also
        // shows that case does not matter.
        QTest::newRow("movies") << "Movie files (*.mpg *.mpeg *.dat)" << QStringList{"AVSEQ01.DAT", "clip one.mpg"};
        QTest::newRow("disc images") << "Video CD images (*.cue *.nrg)" << QStringList{"DISC.NRG", cue};
        QTest::newRow("all movies") << "All movies (*.mls *.m3u *.m3u8 *.pls *.xspf *.mpg *.mpeg *.dat *.cue *.nrg)"
                                    << QStringList{"AVSEQ01.DAT", "DISC.NRG", "clip one.mpg", cue, "evening.mls"}
                                           + playlists;
        QTest::newRow("all files") << "All files (*)"
                                   << QStringList{"AVSEQ01.DAT", "DISC.NRG", "clip one.mpg", cue,
                                                  "disc \"one\".bin", "evening.mls", "notes.txt"}
                                           + playlists;
    }
    void addDialogFilters()
    {
        // The dialog itself, over a folder of the files a user keeps beside
        // movies: a disc image's data file is no entry of its own.
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        // Both lists are sorted the same way, so the order in which the dialog lists its files
        // plays no part.
        shown.sort(Qt::CaseInsensitive);
        const QString folder = f.dir->path() + QStringLiteral("/my movies");
        QVERIFY(QDir().mkpath(folder));
        for (const char* name : {"clip one.mpg", "AVSEQ01.DAT", "disc \"one\".cue", "disc \"one\".bin", "DISC.NRG",
                                 "evening.mls", "notes.txt", "radio.pls", "from vlc.xspf", "old.m3u", "new.m3u8"})
            writeTestFile(QFile::encodeName(folder) + '/' + name, "x");
        // The dialog is opened without being told a folder by the test; making this one current is
        // what leads it here.
        QDir::setCurrent(folder);
        f.showEditor();
        QStringList offered, listed;
        // Execute() below does not return until the dialog is closed. The timer is therefore
        // started first and fires inside the dialog's own event loop.
        QTimer::singleShot(0, editor(), [&] {
            auto* dialog = editor()->findChild<QFileDialog*>();
            QVERIFY(dialog);
            // Closes the dialog when the lambda is left, by an early return or a failed check too;
            // otherwise Execute() would wait for a user.
            ClosedAfter closed{dialog};
            offered = dialog->nameFilters();
            if (!offered.contains(filter))
                return;   // told below
            dialog->selectNameFilter(filter);
            auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
            QVERIFY(view);
            auto names = [view] {
                QStringList out;
                for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                    out << view->model()->index(row, 0, view->rootIndex()).data().toString();
                out.sort(Qt::CaseInsensitive);
                return out;
            };
            // The dialog's file model reads the folder in the background, so the names are polled
            // for up to ten seconds.
            QTRY_COMPARE_WITH_TIMEOUT(names(), shown, 10000);
            listed = names();
        });
        QVERIFY(!editor()->OpenDialog->Execute(editor()));
        QVERIFY2(offered.contains(filter), qPrintable(offered.join(QLatin1Char('|'))));
        // If the wait above fails, the lambda is left before the names are stored, and the empty
        // list fails here too.
        QCOMPARE(listed, shown);
    }

    void saveAsWritesTheList()
    {
        const QByteArray target = QFile::encodeName(f.dir->path()) + "/saved \xe9 list.mls";
        f.load({"/x/a b.mpg", "/x/c.mpg"});
        f.player->Movies().SetMovieField(1, mfStart, " 0:00:10");
        f.showEditor();
        f.answerDialogs({target});
        f.key(Qt::Key_F2);
        // Fields are quoted only where they hold a blank. The start time is the fourth field, so
        // the empty title and cover keep their commas, while the first entry, with nothing after
        // the file name, has none.
        QCOMPARE(readAll(target), QByteArray("\"/x/a b.mpg\"\r\n/x/c.mpg,,,\" 0:00:10\"\r\n"));

        // F2 saves an empty list too, though the button is disabled.
        f.player->ClearMovies();
        QVERIFY(!editor()->ButtonSaveAs->isEnabled());
        f.key(Qt::Key_F2);
        // The earlier content has to be gone and the file still there: readAll would give its
        // marker text for a missing one.
        QCOMPARE(readAll(target), QByteArray());
    }

    void saveDialogRefusesAMissingFolder()
    {
        // The dialog itself: the refusal comes while it is open, and the
        // user's next name is taken.
        const QString base = f.dir->path() + QStringLiteral("/my \"lists\"");
        QVERIFY(QDir().mkpath(base));
        // A plain file in the place of a folder: the path through it cannot be a folder, though
        // the name exists.
        writeTestFile(QFile::encodeName(base) + "/a file", "x");
        f.load({"/x/a b.mpg"});
        f.showEditor();
        bool stayedOpen = false;
        QTimer::singleShot(0, editor(), [&] {
            auto* dialog = editor()->findChild<QFileDialog*>();
            QVERIFY(dialog);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            ClosedAfter closed{dialog};
            // In the folder, as after going there: the names typed hold no
            // quotes, which the dialog would read as several names.
            dialog->setDirectory(base);
            // Starts out false so that the final check also fails if the lambda stopped early, at
            // a missing dialog or name field. From here on each refusal has to find the dialog
            // still visible.
            stayedOpen = true;
            name->setFocus();
            for (const char* missing : {"no such folder/evening", "a file/evening"}) {
                name->setText(QString::fromLatin1(missing));
                QTest::keyClick(name, Qt::Key_Return);
                stayedOpen = stayedOpen && dialog->isVisible();
            }
            name->setText(QStringLiteral("evening"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        editor()->ButtonSaveAsClick();
        QVERIFY(stayedOpen);
        QCOMPARE(f.boxTexts(), (QStringList{"The folder \"" + base + "/no such folder\" does not exist.",
                                            "The folder \"" + base + "/a file\" does not exist."}));
        // The typed name had no extension; ".mls" is added to it.
        QCOMPARE(readAll(QFile::encodeName(base) + "/evening.mls"), QByteArray("\"/x/a b.mpg\"\r\n"));
    }

    void failedSaveChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("target is a folder") << "folder";
        QTest::newRow("folder part is a file") << "file as folder";
        QTest::newRow("folder missing") << "missing folder";
        QTest::newRow("folder not writable") << "read-only folder";
        QTest::newRow("disk full") << "full";
    }
    void failedSaveChangesNothing()
    {
        QFETCH(QString, kind);
        const QByteArray base = QFile::encodeName(f.dir->path());
        QByteArray target = base + "/list.mls";
        const QByteArray old = "old content\r\n";
        writeTestFile(target, old);
        // The file whose content must survive. It is the target itself except where the target is
        // moved elsewhere; then the list.mls beside it is watched, or the one in the locked
        // folder.
        QByteArray unchanged = target;
        if (kind == QLatin1String("folder")) {
            target = base + "/a folder.mls";
            QCOMPARE(::mkdir(target.constData(), 0700), 0);
        } else if (kind == QLatin1String("file as folder")) {
            target = base + "/list.mls/inner.mls";
        } else if (kind == QLatin1String("missing folder")) {
            target = base + "/nowhere/list.mls";
        } else if (kind == QLatin1String("read-only folder")) {
            // Permission bits do not hold root back, so the save would succeed and the row could
            // not test anything.
            if (geteuid() == 0)
                QSKIP("root writes into any folder");
            const QByteArray locked = base + "/locked";
            QCOMPARE(::mkdir(locked.constData(), 0700), 0);
            target = locked + "/list.mls";
            writeTestFile(target, old);
            unchanged = target;
            // Takes away the right to create or rename files in the folder, while the old list.mls
            // itself stays writable. The save is expected to fail even so and to leave that file
            // alone.
            QCOMPARE(::chmod(locked.constData(), 0500), 0);
        }
        QList<QByteArray> entries;
        // 2000 lines of more than 25 bytes make over 50,000 bytes, well past the 4096 set below;
        // the other rows need just a few entries.
        for (int i = 0; i < (kind == QLatin1String("full") ? 2000 : 3); ++i)
            entries << "/movies/clip number " + QByteArray::number(i) + ".mpg";
        f.load(entries);
        const QList<QByteArray> lines = f.player->Movies().Lines();
        f.answerDialogs({target});

        struct rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        // Going over the size limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with an error that the save can report.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (kind == QLatin1String("full")) {
            // Writes beyond this size fail as on a full disk.
            struct rlimit small = saved;
            small.rlim_cur = 4096;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        QString message;
        try {
            // Called directly, the handler lets its exception through, so the text can be examined
            // here. Through the button the same failure ends in a message box, as
            // aFailedSaveIsToldByItsButton shows.
            editor()->ButtonSaveAsClick();
        } catch (const Exception& e) {
            message = QString::fromLocal8Bit(e.what());
        }
        // Limit, signal and folder rights are put back before the checks, since a failed check
        // leaves the function at once and the limit would then hold for the tests that follow.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        if (kind == QLatin1String("read-only folder"))
            ::chmod((base + "/locked").constData(), 0700);

        QVERIFY2(message.startsWith(QLatin1String("Cannot")), qPrintable(message));
        QVERIFY2(message.contains(QFile::decodeName(target)), qPrintable(message));
        QCOMPARE(readAll(unchanged), old);
        QCOMPARE(f.player->Movies().Lines(), lines);
        // Hidden files are counted as well, so a half-written helper file left in the folder would
        // show up as a second entry. The subfolders made above are not counted.
        QCOMPARE(QDir(QFile::decodeName(base)).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // A command that fails tells the user in a box, from the command's own
    // handler: the error does not unwind through the toolkit's frames.
    void aFailedSaveIsToldByItsButton()
    {
        const QByteArray target = QFile::encodeName(f.dir->path()) + "/a folder.mls";
        QCOMPARE(::mkdir(target.constData(), 0700), 0);
        f.load(f.files(3));
        const QList<QByteArray> lines = f.player->Movies().Lines();
        f.answerDialogs({target});
        // Empties the record of boxes, so the count of one below belongs to this click.
        PlayerFixture::boxes().clear();
        editor()->ButtonSaveAs->click();
        QCOMPARE(PlayerFixture::boxes().size(), 1);
        QVERIFY2(f.boxTexts().first().startsWith(QLatin1String("Cannot")), qPrintable(f.boxTexts().first()));
        QVERIFY2(f.boxTexts().first().contains(QFile::decodeName(target)), qPrintable(f.boxTexts().first()));
        QCOMPARE(f.player->Movies().Lines(), lines);
    }

    void clearAllStopsAndEmpties()
    {
        f.load(f.files(3));
        f.play();
        f.showEditor();
        // The movie is playing at this point, so emptying the list also has to close the player,
        // which is left without a current entry.
        editor()->ButtonClear->click();
        QCOMPARE(f.player->Movies().MovieCount(), 0);
        QCOMPARE(f.player->State(), psClosed);
        QCOMPARE(list()->count(), 0);
        QCOMPARE(editor()->SelectedIndex(), -1);
        QCOMPARE(enabledStates(editor()), QStringLiteral("--------"));
    }

    void droppedFilesAreAppended()
    {
        // Dropped names arrive as URLs, which carry text: no stray bytes here.
        const QByteArray folder = QFile::encodeName(f.dir->path()) + "/dropped \"here\" \xc3\xa9";
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
        // Empty files will do, as the drop is judged by the names that reach the list.
        writeTestFile(folder + "/one clip.mpg", "");
        writeTestFile(folder + "/two.mpg", "");
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QFile::decodeName(folder + "/one clip.mpg")),
                      QUrl::fromLocalFile(QFile::decodeName(folder + "/two.mpg"))});

        // On an empty list the dropped files' folder becomes the current one.
        dropOn(editor(), QPoint(10, 10), data);
        QCOMPARE(f.player->Movies().MovieCount(), 2);
        QCOMPARE(CurrentDirectory(), folder);
        // Goes back to the starting folder, so that the second drop can show that the current
        // folder stays put when the list already has entries.
        QDir::setCurrent(QFile::decodeName(f.startDir));

        f.play();
        f.mci->clearCommands();
        f.showEditor();
        // Dropped onto the first row, yet the files are expected at the end, at 2 and 3: the place
        // of the drop does not matter. The same files a second time are taken as new entries.
        dropOn(list()->viewport(), list()->ItemRect(0).center(), data);
        QCOMPARE(f.player->Movies().MovieCount(), 4);
        QCOMPARE(f.player->Movies().GetMovieField(2, mfFile), folder + "/one clip.mpg");
        QCOMPARE(f.player->Movies().GetMovieField(3, mfFile), folder + "/two.mpg");
        QCOMPARE(CurrentDirectory(), f.startDir);
        QCOMPARE(f.player->State(), psPlaying);
        QVERIFY(f.sent().isEmpty());
    }

    void mainWindowKeysWorkInTheEditor()
    {
        f.form->show();
        const QList<QByteArray> paths = f.files(3);
        f.load(paths);
        f.showEditor();
        // The keys are sent to the list box, not to the main window, and have to get through to
        // it. Z starts a closed player and pauses a playing one, V and C step to the next and
        // previous entry, and X stops.
        QTest::keyClick(list(), Qt::Key_Z);
        f.settle();
        QCOMPARE(f.player->State(), psPlaying);
        QTest::keyClick(list(), Qt::Key_Z);
        QCOMPARE(f.player->State(), psPaused);
        QTest::keyClick(list(), Qt::Key_V);
        f.settle();
        QCOMPARE(f.player->CurrentEntry(), 1);
        QTest::keyClick(list(), Qt::Key_C);
        f.settle();
        QCOMPARE(f.player->CurrentEntry(), 0);
        QTest::keyClick(list(), Qt::Key_Z);
        f.settle();
        QCOMPARE(f.player->State(), psPlaying);
        QTest::keyClick(list(), Qt::Key_X);
        QCOMPARE(f.player->State(), psClosed);
        // The main window's Alt+E comes before the Edit button's accelerator.
        QTest::keyClick(list(), Qt::Key_E, Qt::AltModifier);
        QVERIFY(!editor()->isVisible());
        QVERIFY(!f.edit->isVisible());
    }

    void enterEditsTheSelectedEntry()
    {
        f.load(f.files(3));
        f.showEditor();
        list()->setItemIndex(2);
        // Neither an index nor the -1 for none, so it can be told apart if the lambda never runs.
        int shownFor = -2;
        // Queued before the key, because the edit window is open while the key is being handled;
        // the timer reads its index and cancels it from inside.
        QTimer::singleShot(0, f.edit, [&] {
            shownFor = f.edit->EditIndex();
            f.edit->ButtonCancel->click();
        });
        f.key(Qt::Key_Return);
        QCOMPARE(shownFor, 2);
    }

    void linkedAndPlaceAreKept()
    {
        {
            // The block ends the settings object before the editor is shown, so the value is
            // stored by the time it is read.
            auto s = openSettings();
            s->beginGroup(QStringLiteral("Playlist"));
            s->setValue(QStringLiteral("CheckBoxLink.Checked"), true);
        }
        f.load(f.files(3));
        f.player->SelectMovie(2);
        f.showEditor();
        // Restoring the box acts as the user's tick: the selection follows.
        QVERIFY(editor()->CheckBoxLink->isChecked());
        QCOMPARE(editor()->SelectedIndex(), 2);
        editor()->move(300, 200);
        editor()->CheckBoxLink->setChecked(false);
        editor()->ButtonClose->click();
        QVERIFY(!editor()->isVisible());
        // Opened anew after the window is closed, to read what closing it wrote.
        auto s = openSettings();
        s->beginGroup(QStringLiteral("Playlist"));
        QCOMPARE(s->value(QStringLiteral("CheckBoxLink.Checked")).toBool(), false);
        QCOMPARE(s->value(QStringLiteral("Width")).toInt(), editor()->width());
    }
};

QTEST_MAIN(TestMovieListEditor)
#include "test_movielisteditor.moc"
