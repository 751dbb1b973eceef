// List operations of the model: what they do to the lines, the marks and
// the current entry, and which commands and refreshes they call, in order.
#include "model/movielistmodel.h"
#include "recordinghost.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using Lines = QList<QByteArray>;

namespace {

// Five lines "/m/0.mpg" … "/m/4.mpg" with the given current entry.
void fillFive(MovieListModel& model, RecordingHost& host, int current) {
    // Both calls may reach the host, so the record is emptied last and holds just what the
    // operation under test adds.
    model.AddMovies({"/m/0.mpg", "/m/1.mpg", "/m/2.mpg", "/m/3.mpg", "/m/4.mpg"}, false);
    model.SetCurrentIndex(current);
    host.calls.clear();
}

// The digits of the lines in list order, e.g. "01324".
QByteArray order(const MovieListModel& model) {
    // In "/m/3.mpg" the digit sits at offset 3, so this works for one-digit names directly under
    // "/m/" and no others.
    QByteArray out;
    for (int i = 0; i < model.MovieCount(); ++i)
        out += model.GetMovieField(i, mfFile).mid(3, 1);
    return out;
}

}  // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data is not a test itself
// but supplies the rows for the slot it is named after.
class TestMovieListOps : public QObject {
    Q_OBJECT
private slots:
    void operations_data();
    void operations();
    void operationsOnEmptyList();
    void marksTravelWithLines();
    void idsNameEntriesForTheirLife();
    void getField_data();
    void getField();
    void setField_data();
    void setField();
    void setFieldRefreshAndPause();
    void setFieldOutOfBounds();
    void randomUnplayedIndex();
    void randomUnplayedIsUniform();
};

// Each row is one operation on five lines. The columns a and b are its arguments, result is its
// return value (0 where the operation returns nothing), and current and newCurrent are the current
// index before and after.
void TestMovieListOps::operations_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("newCurrent");
    QTest::addColumn<QByteArray>("order");
    QTest::addColumn<QStringList>("calls");

    // The calls that end every change to the list here; the rows without them expect the operation
    // to leave the list alone.
    const QStringList refresh{"UpdateControls", "UpdateList(reload)"};
    const QStringList pauseRefresh = QStringList{"Pause"} + refresh;
    const QStringList none;

    // Clearing also drops the preview picture, which deleting a single line does not.
    QTest::newRow("clear") << "clear" << 0 << 0 << 2 << 0 << -1 << QByteArray()
                           << QStringList{"Stop", "ClearPreviewPicture", "UpdateControls", "ShowCoverPreview", "UpdateList(reload)"};

    QTest::newRow("delete current in the middle: next becomes current")
        << "delete" << 2 << 0 << 2 << 0 << 2 << QByteArray("0134")
        << QStringList{"Stop", "UpdateControls", "ShowCoverPreview", "UpdateList(reload)"};
    // Index 4 no longer exists after the deletion, so the current index falls back to 3.
    QTest::newRow("delete current last: previous becomes current")
        << "delete" << 4 << 0 << 4 << 0 << 3 << QByteArray("0123")
        << QStringList{"Stop", "UpdateControls", "ShowCoverPreview", "UpdateList(reload)"};
    // The current movie is still line "3", now at index 2; only its number changes, so nothing is
    // stopped.
    QTest::newRow("delete before current") << "delete" << 1 << 0 << 3 << 0 << 2 << QByteArray("0234") << refresh;
    QTest::newRow("delete after current") << "delete" << 4 << 0 << 1 << 0 << 1 << QByteArray("0123") << refresh;
    // An index outside the list is ignored without a call to the host.
    QTest::newRow("delete below range") << "delete" << -1 << 0 << 1 << 0 << 1 << QByteArray("01234") << none;
    QTest::newRow("delete above range") << "delete" << 5 << 0 << 1 << 0 << 1 << QByteArray("01234") << none;

    // The target is the gap before which the line goes, counted while the line is still in its old
    // place. The return value is where it ends up: moving 1 to 3 first takes the line out, so gap
    // 3 becomes index 2 and the order is 0 2 1 3 4.
    QTest::newRow("move 3 to 2") << "move" << 3 << 2 << 0 << 2 << 0 << QByteArray("01324") << pauseRefresh;
    QTest::newRow("move 1 to 3") << "move" << 1 << 3 << 0 << 2 << 0 << QByteArray("02134") << pauseRefresh;
    // The gap right before a line and the one right after it both leave it where it is, so the old
    // index comes back and the host hears nothing.
    QTest::newRow("move 4 to 5 is no move") << "move" << 4 << 5 << 0 << 4 << 0 << QByteArray("01234") << none;
    QTest::newRow("move 2 to 3 is no move") << "move" << 2 << 3 << 0 << 2 << 0 << QByteArray("01234") << none;
    QTest::newRow("move 2 to 2 is no move") << "move" << 2 << 2 << 0 << 2 << 0 << QByteArray("01234") << none;
    QTest::newRow("move 2 to -1 goes to top") << "move" << 2 << -1 << 0 << 0 << 1 << QByteArray("20134") << pauseRefresh;
    QTest::newRow("move from beyond the end") << "move" << 9 << 0 << 0 << 0 << 1 << QByteArray("40123") << pauseRefresh;
    QTest::newRow("move 0 to the end") << "move" << 0 << 5 << 4 << 4 << 3 << QByteArray("12340") << pauseRefresh;
    QTest::newRow("current line moves down") << "move" << 1 << 4 << 1 << 3 << 3 << QByteArray("02314") << pauseRefresh;
    QTest::newRow("current line moves up") << "move" << 3 << 0 << 3 << 0 << 0 << QByteArray("30124") << pauseRefresh;
    // A line that passes the current one shifts it by one: down across it gives 2 to 1, up across
    // it gives 2 to 3.
    QTest::newRow("line moves down across current") << "move" << 0 << 3 << 2 << 2 << 1 << QByteArray("12034") << pauseRefresh;
    QTest::newRow("line moves up across current") << "move" << 4 << 1 << 2 << 1 << 3 << QByteArray("04123") << pauseRefresh;
    QTest::newRow("line moves up to current's place") << "move" << 3 << 1 << 1 << 1 << 2 << QByteArray("03124") << pauseRefresh;
    QTest::newRow("line moves down to current's place") << "move" << 0 << 2 << 2 << 1 << 2 << QByteArray("10234") << pauseRefresh;

    // A copy goes to the end and its index is returned. The current line is untouched, so there is
    // no pause; a bad index gives -1.
    QTest::newRow("copy current") << "copy" << 2 << 0 << 2 << 5 << 2 << QByteArray("012342") << refresh;
    QTest::newRow("copy last") << "copy" << 4 << 0 << 0 << 5 << 0 << QByteArray("012344") << refresh;
    QTest::newRow("copy below range") << "copy" << -1 << 0 << 0 << -1 << 0 << QByteArray("01234") << none;
    QTest::newRow("copy above range") << "copy" << 5 << 0 << 0 << -1 << 0 << QByteArray("01234") << none;
}

void TestMovieListOps::operations() {
    QFETCH(QString, op);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, current);
    QFETCH(int, result);
    QFETCH(int, newCurrent);
    // This local hides the function of the same name, hence the ::order calls below.
    QFETCH(QByteArray, order);
    QFETCH(QStringList, calls);

    RecordingHost host;
    MovieListModel model(&host);
    fillFive(model, host, current);
    // Before the operation each digit occurs once, so it can serve as the key; after a copy it
    // occurs twice.
    QHash<char, quint64> idOf;  // by the line's digit
    for (int i = 0; i < model.MovieCount(); ++i)
        idOf.insert(::order(model).at(i), model.EntryId(i));
    // Stays 0 for clear and delete, matching the 0 in their result column.
    int got = 0;
    if (op == "clear")
        model.ClearMovies();
    else if (op == "delete")
        model.DeleteMovie(a);
    else if (op == "move")
        got = model.MoveMovie(a, b);
    else if (op == "copy")
        got = model.CopyMovie(a);
    QCOMPARE(got, result);
    QCOMPARE(model.CurrentIndex(), newCurrent);
    QCOMPARE(::order(model), order);
    // The marks are a list parallel to the lines and have to keep its length through every
    // operation.
    QCOMPARE(model.PlayedMarks().size(), size_t(model.MovieCount()));
    QCOMPARE(host.calls, calls);
    // Every entry keeps its id wherever it goes; a copy is an entry of its own.
    QSet<quint64> seen;
    for (int i = 0; i < model.MovieCount(); ++i) {
        // An id of 0 means no entry, so a real one must differ from it.
        const quint64 id = model.EntryId(i);
        QVERIFY(id != 0);
        QVERIFY2(!seen.contains(id), "two entries share an id");
        seen.insert(id);
        // The copy sits at the returned index and must have an id that was not there before, while
        // the line it was made from keeps its own. A refused copy returns -1, which matches no
        // index, so all five lines are then checked against their old ids.
        if (op == "copy" && i == result)
            QVERIFY(!idOf.values().contains(id));
        else
            QCOMPARE(id, idOf.value(::order(model).at(i)));
    }
    // One past the end reads as no entry.
    QCOMPARE(model.EntryId(model.MovieCount()), quint64(0));
}

// With nothing to act on, even clearing makes no calls, and move and copy answer -1.
void TestMovieListOps::operationsOnEmptyList() {
    RecordingHost host;
    MovieListModel model(&host);
    model.ClearMovies();
    model.DeleteMovie(0);
    QCOMPARE(model.MoveMovie(0, 1), -1);
    QCOMPARE(model.CopyMovie(0), -1);
    QCOMPARE(host.calls, QStringList{});
    QCOMPARE(model.CurrentIndex(), -1);

    // One line: moving is refused, deleting it empties the list.
    model.AddMovies({"/m/0.mpg"}, false);
    host.calls.clear();
    QCOMPARE(model.MoveMovie(0, 1), -1);
    model.DeleteMovie(0);
    QCOMPARE(model.MovieCount(), 0);
    QCOMPARE(model.CurrentIndex(), -1);
    // These are the calls for deleting the current line, although the test never set one itself.
    QCOMPARE(host.calls, (QStringList{"Stop", "UpdateControls", "ShowCoverPreview", "UpdateList(reload)"}));
}

// The model has no host here; the RecordingHost only satisfies the parameter of fillFive.
void TestMovieListOps::marksTravelWithLines() {
    MovieListModel model;
    RecordingHost host;
    fillFive(model, host, 0);
    model.SetPlayed(1, true);

    QCOMPARE(model.MoveMovie(1, 4), 3);  // 0 2 3 1 4
    QCOMPARE(model.PlayedMarks(), (std::vector<quint8>{0, 0, 0, 1, 0}));
    QCOMPARE(model.CopyMovie(3), 5);  // the copy is marked as well
    QCOMPARE(model.IsPlayed(5), true);
    model.SetMovieField(3, mfTitle, "Renamed");  // a rewrite keeps the mark
    QCOMPARE(model.IsPlayed(3), true);
    model.DeleteMovie(0);
    // Before this deletion the marks were 0 0 0 1 0 1; dropping the first shifts the rest down by
    // one.
    QCOMPARE(model.PlayedMarks(), (std::vector<quint8>{0, 0, 1, 0, 1}));
    model.AddMovies({"/m/new.mpg"}, false);  // added lines are not marked
    QCOMPARE(model.IsPlayed(5), false);
    model.ClearPlayedMarks();
    QCOMPARE(model.PlayedMarks(), std::vector<quint8>(6, 0));
    // An index outside the list reads as not played.
    QCOMPARE(model.IsPlayed(-1), false);
    QCOMPARE(model.IsPlayed(6), false);
}

void TestMovieListOps::idsNameEntriesForTheirLife() {
    QTemporaryDir dir;
    const QByteArray list = QFile::encodeName(dir.path()) + "/two.mls";
    QFile file(QFile::decodeName(list));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\"/m/a.mpg\",\"A\"\r\n/m/b.mpg\r\n");
    // Closing writes the text out before the model reads the file.
    file.close();

    MovieListModel model;
    model.AddMovies({"/m/0.mpg", list, "/m/1.mpg"}, false);
    // The list file is replaced by its two entries in place, giving 0, a, b, 1; so index 1 below
    // is a.mpg.
    QCOMPARE(model.MovieCount(), 4);
    QList<quint64> first;
    for (int i = 0; i < 4; ++i)
        first << model.EntryId(i);
    QCOMPARE(QSet<quint64>(first.cbegin(), first.cend()).size(), 4);
    QVERIFY(!first.contains(0));

    model.SetMovieField(1, mfTitle, "Renamed");  // a rewrite is the same entry
    QCOMPARE(model.EntryId(1), first[1]);
    model.DeleteMovie(0);
    // The same entry has moved from index 1 to 0 and is still found by its id.
    QCOMPARE(model.EntryId(0), first[1]);

    // The same movies again, after the list is replaced or an entry goes:
    // no id comes back, so an old one names nothing.
    model.ClearMovies();
    QCOMPARE(model.EntryId(0), quint64(0));
    model.AddMovies({"/m/0.mpg", list, "/m/1.mpg"}, false);
    for (int i = 0; i < model.MovieCount(); ++i)
        QVERIFY(!first.contains(model.EntryId(i)));
    QCOMPARE(model.EntryId(-1), quint64(0));
}

// The line column is the raw text of a list line; field is the number counted from 0, where 1 is
// the title.
void TestMovieListOps::getField_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("field");
    QTest::addColumn<QByteArray>("text");
    const QByteArray quoted("\"/m/movie.part1.mpg\"");
    QTest::newRow("quoted name, file") << quoted << 0 << QByteArray("/m/movie.part1.mpg");
    // Without a stored title the file name serves, less its folder and the part from the last dot
    // on: "movie.part1.mpg" gives "movie.part1".
    QTest::newRow("quoted name, default title") << quoted << 1 << QByteArray("movie.part1");
    QTest::newRow("quoted name, cover") << quoted << 2 << QByteArray();
    QTest::newRow("quoted name, stop") << quoted << 4 << QByteArray();
    QTest::newRow("beyond the fields") << quoted << 200 << QByteArray();
    QTest::newRow("stored title") << QByteArray("/m/a.mpg,\"My Title\"") << 1 << QByteArray("My Title");
    QTest::newRow("empty title gives default") << QByteArray("/m/a.mpg,,/m/c.jpg") << 1 << QByteArray("a");
    // Cutting at the last dot leaves nothing here, and a path ending in a slash has no name to
    // begin with, so both titles are empty.
    QTest::newRow("name starting with its only dot") << QByteArray("/m/.mpg") << 1 << QByteArray();
    QTest::newRow("folder path, no title") << QByteArray("/m/films/") << 1 << QByteArray();
    QTest::newRow("empty line") << QByteArray("") << 0 << QByteArray();
    QTest::newRow("sixth field is kept") << QByteArray("a,b,c,d,e,f") << 5 << QByteArray("f");
}

void TestMovieListOps::getField() {
    QFETCH(QByteArray, line);
    QFETCH(int, field);
    QFETCH(QByteArray, text);
    // The line goes through a real list file, so that its quotes and commas are parsed as stored
    // text and not taken as a file name.
    QTemporaryDir dir;
    QFile f(dir.filePath("x.mls"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(line + "\r\n");
    f.close();
    MovieListModel model;
    model.AddMovies({QFile::encodeName(f.fileName())}, false);
    // Even an empty line counts as an entry.
    QCOMPARE(model.MovieCount(), 1);
    QCOMPARE(model.GetMovieField(0, MovieField(field)), text);
    // Outside the list: empty, never an error.
    QCOMPARE(model.GetMovieField(1, MovieField(field)), QByteArray());
    QCOMPARE(model.GetMovieField(-1, mfTitle), QByteArray());
}

// The result column is the whole stored line after the write, and changes tells whether the host
// is to hear of it.
void TestMovieListOps::setField_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("field");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<bool>("changes");
    const QByteArray quoted("\"/m/a.mpg\"");
    // The skipped fields 1 and 2 are filled in as empty, which gives three commas. Rewriting also
    // drops the quotes around a name that does not need them.
    QTest::newRow("start on a one-field line") << quoted << 3 << QByteArray("0:01:00") << QByteArray("/m/a.mpg,,,0:01:00") << true;
    QTest::newRow("title with blanks is quoted") << quoted << 1 << QByteArray("A Title") << QByteArray("/m/a.mpg,\"A Title\"") << true;
    QTest::newRow("same text: nothing") << QByteArray("/m/a.mpg,T") << 1 << QByteArray("T") << QByteArray("/m/a.mpg,T") << false;
    // The new value is compared with what the field reads as, and an absent title reads as "a". So
    // nothing is stored and the line even keeps its quotes.
    QTest::newRow("default title: nothing") << quoted << 1 << QByteArray("a") << quoted << false;
    QTest::newRow("case differs: written") << QByteArray("/m/a.mpg,T") << 1 << QByteArray("t") << QByteArray("/m/a.mpg,t") << true;
    // An empty title also reads as "a", so writing an empty one differs from it and counts as a
    // change, though the text comes out the same.
    QTest::newRow("empty title over empty title rewrites")
        << QByteArray("/m/a.mpg,,/x") << 1 << QByteArray() << QByteArray("/m/a.mpg,,/x") << true;
    QTest::newRow("fields after the fifth survive")
        << QByteArray("/m/a.mpg,T,,,,six,\"se ven\"") << 1 << QByteArray("U") << QByteArray("/m/a.mpg,U,,,,six,\"se ven\"") << true;
    QTest::newRow("clearing the last field leaves a comma")
        << QByteArray("/m/a.mpg,T,/m/c.jpg") << 2 << QByteArray() << QByteArray("/m/a.mpg,T,") << true;
    QTest::newRow("empty line gets fields") << QByteArray("") << 2 << QByteArray("/c.jpg") << QByteArray(",,/c.jpg") << true;
}

void TestMovieListOps::setField() {
    QFETCH(QByteArray, line);
    QFETCH(int, field);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, result);
    QFETCH(bool, changes);
    QTemporaryDir dir;
    QFile f(dir.filePath("x.mls"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(line + "\r\n");
    f.close();
    RecordingHost host;
    MovieListModel model(&host);
    model.AddMovies({QFile::encodeName(f.fileName())}, false);
    // Without a current line no Pause can come before the refresh calls.
    model.SetCurrentIndex(-1);
    host.calls.clear();

    model.SetMovieField(0, MovieField(field), value);
    QCOMPARE(model.Lines().at(0), result);
    QCOMPARE(host.calls, (changes ? QStringList{"UpdateControls", "UpdateList(reload)"} : QStringList{}));
    // A title written as empty reads back as the default from the file name, "a" in these rows.
    if (changes)
        QCOMPARE(model.GetMovieField(0, MovieField(field)), field == 1 && value.isEmpty() ? QByteArray("a") : value);
}

void TestMovieListOps::setFieldRefreshAndPause() {
    RecordingHost host;
    MovieListModel model(&host);
    fillFive(model, host, 2);
    model.SetMovieField(2, mfTitle, "Now playing");  // the current line pauses first
    QCOMPARE(host.take(), (QStringList{"Pause", "UpdateControls", "UpdateList(reload)"}));
    model.SetMovieField(2, mfTitle, "Now playing");
    // The second write finds the text already there, so not even the pause happens.
    QCOMPARE(host.take(), QStringList{});
}

void TestMovieListOps::setFieldOutOfBounds() {
    RecordingHost host;
    MovieListModel model(&host);
    fillFive(model, host, 0);
    try {
        model.SetMovieField(7, mfTitle, "x");
        // Reached only if the call returned without throwing.
        QFAIL("no error");
    } catch (const Exception& e) {
        QCOMPARE(QByteArray(e.what()), QByteArray("List index out of bounds (7)"));
    }
    // The error comes before any call to the host, and no line is added to make the index fit.
    QCOMPARE(host.take(), QStringList{});
    QCOMPARE(model.MovieCount(), 5);
    // An empty value equals what an absent line reads as: nothing happens.
    model.SetMovieField(-1, mfFile, QByteArray());
    QCOMPARE(host.take(), QStringList{});
    // The same index with real text does differ from the empty reading, so this time it throws.
    QVERIFY_THROWS_EXCEPTION(Exception, model.SetMovieField(-1, mfFile, "x"));
}

void TestMovieListOps::randomUnplayedIndex() {
    MovieListModel model;
    QCOMPARE(model.RandomUnplayedIndex(), -1);
    RecordingHost host;
    fillFive(model, host, 0);
    for (int i = 0; i < 5; ++i)
        model.SetPlayed(i, true);
    // No line left to choose gives the same answer as an empty list.
    QCOMPARE(model.RandomUnplayedIndex(), -1);
    model.SetPlayed(3, false);
    // Repeated because a draw that ignored the marks could still hit 3 by chance once, but hardly
    // 20 times in a row.
    for (int n = 0; n < 20; ++n)
        QCOMPARE(model.RandomUnplayedIndex(), 3);
}

void TestMovieListOps::randomUnplayedIsUniform() {
    MovieListModel model;
    RecordingHost host;
    fillFive(model, host, 0);
    model.SetPlayed(1, true);
    model.SetPlayed(3, true);
    // A fixed seed makes the counts the same on every run, so the tolerance below cannot fail now
    // and then.
    model.SeedRandom(12345);
    const int draws = 30000;
    QList<int> hits(5, 0);
    for (int n = 0; n < draws; ++n) {
        const int r = model.RandomUnplayedIndex();
        // Checked before r is used as an index into hits.
        QVERIFY(r >= 0 && r < 5);
        ++hits[r];
    }
    QCOMPARE(hits[1], 0);
    QCOMPARE(hits[3], 0);
    // Each of the three lines should get 30000 / 3 = 10000 draws, give or take 10000 / 20 = 500.
    // Picking any of the five and stepping on to the next unplayed one would fail this, giving
    // about 6000, 12000 and 12000.
    for (int i : {0, 2, 4})
        QVERIFY2(qAbs(hits[i] - draws / 3) < draws / 3 / 20, qPrintable(QString::number(hits[i])));

    // The same seed gives the same choices.
    MovieListModel other;
    // The marks have to match too, as they decide which lines can be drawn.
    fillFive(other, host, 0);
    other.SetPlayed(1, true);
    other.SetPlayed(3, true);
    // Seeded again because this model has already made 30000 draws.
    model.SeedRandom(99);
    other.SeedRandom(99);
    for (int n = 0; n < 50; ++n)
        QCOMPARE(model.RandomUnplayedIndex(), other.RandomUnplayedIndex());
}

// Supplies main() without a GUI application, so no display is needed. The .moc file is included
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMovieListOps)
#include "test_movielistops.moc"
