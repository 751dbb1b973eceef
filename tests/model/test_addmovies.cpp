// Adding files and lists to the model, and saving it.
#include "platform/safefile.h"
#include "model/moviepaths.h"
#include "model/movielistmodel.h"
#include "recordinghost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using Lines = QList<QByteArray>;

// Each test works on real files in a temporary folder of its own, with "lists" and "work" below
// it, and starts in "work". Relative names therefore resolve to paths the test can predict, and a
// test may change the current folder freely.
class TestAddMovies : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around every test function, and around every data row of one.
    void init();
    void cleanup();
    void addToEmptyList();
    void addToListInUse();
    void nameWithQuotes();
    void relativeEntriesOfList_data();
    void relativeEntriesOfList();
    void listsAmongNames();
    void refreshesWhenCoverPreviewFails();
    void refreshesWhenRewriteFails();
    void saveAndAddBack();
    void failedSaveChangesNothing();
    void lineBreaksNeverEnterTheList();
    void eachListResolvesAgainstItsOwnFolder_data();
    void eachListResolvesAgainstItsOwnFolder();

private:
    QByteArray put(const QByteArray& relative, const QByteArray& content);
    QByteArray m_startDir;
    QTemporaryDir* m_dir = nullptr;
    QByteArray m_root;  // canonical path of m_dir
};

void TestAddMovies::init() {
    // Has to be read before the chdir below, as cleanup returns to it.
    m_startDir = CurrentDirectory();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // The tests compare CurrentDirectory() with paths built from this, so a symbolic link in the
    // temporary path has to be resolved first.
    m_root = QFile::encodeName(QFileInfo(m_dir->path()).canonicalFilePath());
    QVERIFY(QDir(m_dir->path()).mkpath("lists/covers") && QDir(m_dir->path()).mkpath("work"));
    QVERIFY(chdir((m_root + "/work").constData()) == 0);
}

void TestAddMovies::cleanup() {
    // Leaves the temporary folder before it is deleted; otherwise the next init would start in a
    // folder that no longer exists.
    QVERIFY(chdir(m_startDir.constData()) == 0);
    delete m_dir;
    m_dir = nullptr;
}

// Writes a file below m_root and returns its absolute path; the folder must exist already. Closing
// happens when f goes out of scope, so the content is complete for the caller. It ends the run
// with qFatal because QVERIFY returns without a value and cannot be used here.
QByteArray TestAddMovies::put(const QByteArray& relative, const QByteArray& content) {
    const QByteArray path = m_root + '/' + relative;
    QFile f(QFile::decodeName(path));
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write test file");
    return path;
}

void TestAddMovies::addToEmptyList() {
    RecordingHost host;
    MovieListModel model(&host);
    model.AddMovies({"a.mpg", "/m/b c.mpg", "sub/../c d.mpg", "/m/./e.mpg"}, false);
    const QByteArray work = m_root + "/work";
    // A plain name enters the list in quotes. A line whose path has to be made absolute or tidied
    // is written anew, with quotes only where the path needs them: a.mpg and /m/./e.mpg lose
    // theirs, "c d.mpg" keeps them for its blank. "/m/b c.mpg" was absolute already and stays as
    // it was added.
    QCOMPARE(model.Lines(), (Lines{work + "/a.mpg", "\"/m/b c.mpg\"", '"' + work + "/c d.mpg\"", "/m/e.mpg"}));
    QCOMPARE(model.CurrentIndex(), 0);
    QCOMPARE(model.PlayedMarks(), std::vector<quint8>(4, 0));
    QVERIFY(!model.BatchUpdate());
    // Rewriting three lines refreshed nothing on the way: one refresh at the end.
    QCOMPARE(host.calls, (QStringList{"ShowCoverPreview", "UpdateControls", "UpdateList(reload)"}));
    QCOMPARE(CurrentDirectory(), work);
}

void TestAddMovies::addToListInUse() {
    RecordingHost host;
    MovieListModel model(&host);
    model.AddMovies({"/m/0.mpg", "/m/1.mpg"}, false);
    model.SetCurrentIndex(1);
    host.calls.clear();
    // With changeDir true the current folder moves to that of the added file, here "lists". The
    // list already had a current line, which stays at 1, so no cover preview is asked for.
    model.AddMovies({m_root + "/lists/2.mpg"}, true);
    QCOMPARE(model.MovieCount(), 3);
    QCOMPARE(model.CurrentIndex(), 1);
    QCOMPARE(host.calls, (QStringList{"UpdateControls", "UpdateList(reload)"}));
    QCOMPARE(CurrentDirectory(), m_root + "/lists");

    // Nothing to add still refreshes.
    host.calls.clear();
    model.AddMovies({}, true);
    QCOMPARE(host.calls, (QStringList{"UpdateControls", "UpdateList(reload)"}));
}

void TestAddMovies::nameWithQuotes() {
    MovieListModel model;
    model.AddMovies({"/m/say \"hi\".mpg", "/m/x\"y.mpg"}, false);
    QCOMPARE(model.GetMovieField(0, mfFile), QByteArray("/m/say \"hi\".mpg"));
    QCOMPARE(model.GetMovieField(1, mfFile), QByteArray("/m/x\"y.mpg"));
    // No title is stored, so the title is taken from the file name without its folder and
    // extension: /m/x"y.mpg gives x"y.
    QCOMPARE(model.GetMovieField(1, mfTitle), QByteArray("x\"y"));
    QCOMPARE(model.GetMovieField(1, mfCover), QByteArray());
}

void TestAddMovies::relativeEntriesOfList_data() {
    QTest::addColumn<bool>("changeDir");
    QTest::newRow("changeDir: against the list's folder") << true;
    QTest::newRow("no changeDir: against the current folder") << false;
}

void TestAddMovies::relativeEntriesOfList() {
    QFETCH(bool, changeDir);
    // The entries cover a line with all its fields, a quoted path that climbs a folder, an
    // absolute movie with a relative cover, and a blank line.
    const QByteArray list = put("lists/x.mls",
                                "m.mpg,\"Title here\",covers/c.jpg,0:00:10,0:01:00\r\n"
                                "\"../up one.mpg\"\r\n"
                                "/abs/x.mpg,,../c2.jpg\r\n"
                                "\r\n");
    RecordingHost host;
    MovieListModel model(&host);
    model.AddMovies({list, "second.mpg"}, changeDir);

    // The folder relative entries are expected to resolve against. Both choices lie directly below
    // m_root, so "../" leads to m_root in either row.
    const QByteArray base = changeDir ? m_root + "/lists" : m_root + "/work";
    const QByteArray parent = m_root;
    // Movie and cover paths are resolved separately: /abs/x.mpg stays, while its cover ../c2.jpg
    // is taken from base and not from /abs. Title and times are kept as written, and the blank
    // line remains as an empty entry. The plain name second.mpg follows the same folder as the
    // list's entries.
    QCOMPARE(model.Lines(), (Lines{base + "/m.mpg,\"Title here\"," + base + "/covers/c.jpg,0:00:10,0:01:00",
                                   '"' + parent + "/up one.mpg\"",
                                   "/abs/x.mpg,," + parent + "/c2.jpg",
                                   "",
                                   base + "/second.mpg"}));
    QCOMPARE(CurrentDirectory(), base);
    QCOMPARE(model.GetMovieField(3, mfFile), QByteArray());
    QCOMPARE(model.CurrentIndex(), 0);
}

void TestAddMovies::listsAmongNames() {
    const QByteArray dir = m_root + "/lists";
    put("lists/upper.MLS", "/m/from-list.mpg\r\n");
    // A folder and a dangling link that both carry the list extension: neither can be read as a
    // list.
    QVERIFY(mkdir((dir + "/folder.mls").constData(), 0755) == 0);
    QVERIFY(symlink("nowhere.mls", (dir + "/dangling.mls").constData()) == 0);
    RecordingHost host;
    MovieListModel model(&host);
    model.AddMovies({"/m/a.mpg", dir + "/missing.mls", dir + "/folder.mls", dir + "/dangling.mls",
                     dir + "/upper.MLS", "/m/z.mls ", "/m/b.mpg"},
                    false);
    // The missing list, the folder and the dangling link add no line and raise no error. upper.MLS
    // is read, so the case of the extension does not matter, and its entry keeps its unquoted
    // form. "/m/z.mls " ends in a blank, so it counts as a movie.
    QCOMPARE(model.Lines(), (Lines{"\"/m/a.mpg\"", "/m/from-list.mpg", "\"/m/z.mls \"", "\"/m/b.mpg\""}));
    QCOMPARE(host.calls, (QStringList{"ShowCoverPreview", "UpdateControls", "UpdateList(reload)"}));
}

void TestAddMovies::refreshesWhenCoverPreviewFails() {
    RecordingHost host;
    host.throwIn = QStringLiteral("ShowCoverPreview");
    MovieListModel model(&host);
    // The preview is the first of the three host calls, so its exception must not skip the two
    // refreshes after it, nor undo the add or leave the batch state set.
    QVERIFY_THROWS_EXCEPTION(Exception, model.AddMovies({"/m/a.mpg"}, false));
    QCOMPARE(host.calls, (QStringList{"ShowCoverPreview", "UpdateControls", "UpdateList(reload)"}));
    QCOMPARE(model.MovieCount(), 1);
    QVERIFY(!model.BatchUpdate());
}

// A current line that is still relative (added while the current folder
// could not be read) is rewritten by the next add, which pauses first; a
// failing pause ends the add, which still clears its batch state and
// refreshes.
void TestAddMovies::refreshesWhenRewriteFails() {
    const QByteArray gone = m_root + "/gone";
    QVERIFY(mkdir(gone.constData(), 0755) == 0);
    QVERIFY(chdir(gone.constData()) == 0);
    // The process is standing in the folder it removes, so the current folder has no path any more
    // and rel.mpg cannot be made absolute.
    QVERIFY(rmdir(gone.constData()) == 0);
    RecordingHost host;
    MovieListModel model(&host);
    model.AddMovies({"rel.mpg"}, false);
    QCOMPARE(model.Lines(), Lines{"\"rel.mpg\""});
    QCOMPARE(model.CurrentIndex(), 0);

    // Back in a folder that can be read, the relative line can now be rewritten.
    QVERIFY(chdir(m_root.constData()) == 0);
    host.calls.clear();
    host.throwIn = QStringLiteral("Pause");
    QVERIFY_THROWS_EXCEPTION(Exception, model.AddMovies({}, false));
    QCOMPARE(host.calls, (QStringList{"Pause", "UpdateControls", "UpdateList(reload)"}));
    QVERIFY(!model.BatchUpdate());
    // The pause failed before the rewrite, so the line is untouched and the next add can try
    // again.
    QCOMPARE(model.Lines(), Lines{"\"rel.mpg\""});

    host.throwIn.clear();
    // With the pause working, the same call succeeds. The line resolves against the folder that is
    // current now, m_root, and loses the quotes it no longer needs.
    model.AddMovies({}, false);
    QCOMPARE(model.Lines(), Lines{m_root + "/rel.mpg"});
}

void TestAddMovies::saveAndAddBack() {
    // Mixes \n and \r as line breaks and has none after the last entry. The comma inside a quoted
    // title, the leading blank in a quoted time and a sixth field all have to survive.
    const QByteArray list = put("lists/in.mls", "a.mpg,\"T, one\",,\" 0:00:05\"\n\"b c.mpg\"\rlast.mpg,,,,,six");
    MovieListModel model;
    model.AddMovies({list, "/m/plain.mpg"}, true);
    const QByteArray out = m_root + "/saved.mls";
    model.SaveMovies(out);
    const QByteArray d = m_root + "/lists";
    QFile f(QFile::decodeName(out));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Saving ends every entry with \r\n, whatever break it was read with, the last one included.
    QCOMPARE(f.readAll(), d + "/a.mpg,\"T, one\",,\" 0:00:05\"\r\n\"" + d + "/b c.mpg\"\r\n" + d +
                              "/last.mpg,,,,,six\r\n\"/m/plain.mpg\"\r\n");

    MovieListModel back;
    back.AddMovies({out}, false);
    // The saved paths are absolute, so they read back the same although no folder change is asked
    // for here.
    QCOMPARE(back.Lines(), model.Lines());
    QCOMPARE(back.GetMovieField(0, mfStart), QByteArray(" 0:00:05"));
}

void TestAddMovies::failedSaveChangesNothing() {
    RecordingHost host;
    MovieListModel model(&host);
    model.AddMovies({"/m/a.mpg", "/m/b.mpg"}, false);
    host.calls.clear();
    const Lines before = model.Lines();
    // A folder cannot be opened for writing as a file, which gives the EISDIR reason expected
    // below.
    const QByteArray target = m_root + "/lists";  // a folder
    try {
        model.SaveMovies(target);
        QFAIL("no error");
    } catch (const Exception& e) {
        QCOMPARE(QByteArray(e.what()), "Cannot create file " + target + ": " + SystemReason(EISDIR));
    }
    // Neither the list nor the host notices the failed save, and the folder in the way is still
    // there.
    QCOMPARE(model.Lines(), before);
    QCOMPARE(host.calls, QStringList{});
    QVERIFY(QFileInfo(QFile::decodeName(target)).isDir());
}

// A name or a field with a line break would save as broken entries: names
// are refused where they enter, with one report, and fields are refused by
// SetMovieField; what is saved reads back as it was.
void TestAddMovies::lineBreaksNeverEnterTheList() {
    RecordingHost host;
    MovieListModel model(&host);
    model.AddMovies({"/m/a.mpg", "/m/two\nlines.mpg", "/m/b.mpg", "/m/cr\r.mpg"}, false);
    QCOMPARE(model.Lines(), (Lines{"\"/m/a.mpg\"", "\"/m/b.mpg\""}));
    QCOMPARE(host.refused, (Lines{"/m/two\nlines.mpg", "/m/cr\r.mpg"}));
    // Both refused names arrive in one RefuseNames call, after the good names are in the list and
    // the refreshes are done.
    QCOMPARE(host.calls, (QStringList{"ShowCoverPreview", "UpdateControls", "UpdateList(reload)", "RefuseNames"}));

    QVERIFY(CanStoreMovieField("A title, \"quoted\", with blanks"));
    // The length is given for the last value because a QByteArray built from the bare literal
    // would end at the NUL and hold just "a".
    for (const QByteArray& bad : {QByteArray("a\nb"), QByteArray("a\rb"), QByteArray("a\0b", 3)}) {
        QVERIFY(!CanStoreMovieField(bad));
        host.calls.clear();
        QVERIFY_THROWS_EXCEPTION(Exception, model.SetMovieField(1, mfTitle, bad));
        QCOMPARE(host.calls, QStringList{});   // not even a pause
    }
    // Quotes and commas are allowed in a field, since saving and reading them back restores the
    // same text, as checked below.
    model.SetMovieField(1, mfTitle, "Fine, \"title\"");

    const QByteArray out = m_root + "/out.mls";
    model.SaveMovies(out);
    MovieListModel back;
    back.AddMovies({out}, false);
    QCOMPARE(back.Lines(), model.Lines());
    QCOMPARE(back.GetMovieField(1, mfTitle), QByteArray("Fine, \"title\""));
}

// Lists on the command line, each with relative entries: every list's
// entries resolve against its own folder, the first one's as designed.
void TestAddMovies::eachListResolvesAgainstItsOwnFolder_data() {
    QTest::addColumn<bool>("movieFirst");
    QTest::newRow("two lists") << false;
    QTest::newRow("a movie, then two lists") << true;
}

void TestAddMovies::eachListResolvesAgainstItsOwnFolder() {
    QFETCH(bool, movieFirst);
    // The blank in this folder's name makes every path rewritten below it need quotes.
    QVERIFY(QDir(QFile::decodeName(m_root)).mkpath("l2 dir/sub"));
    const QByteArray l1 = put("lists/a.mls", "one.mpg,,covers/one.jpg\r\n\"../up.mpg\"\r\n");
    const QByteArray l2 = put("l2 dir/b.mls", "two.mpg,,sub/two.jpg\r\n/abs/three.mpg\r\n");
    MovieListModel model;
    QList<QByteArray> names{l1, l2};
    if (movieFirst)
        names.prepend(m_root + "/work/first.mpg");
    // The second list has to resolve against "l2 dir" even though the current folder has by then
    // been set by the first name.
    model.AddMovies(names, true);
    Lines expected{m_root + "/lists/one.mpg,," + m_root + "/lists/covers/one.jpg", m_root + "/up.mpg",
                   '"' + m_root + "/l2 dir/two.mpg\",,\"" + m_root + "/l2 dir/sub/two.jpg\"", "/abs/three.mpg"};
    // This name was absolute already, so its line is not rewritten and keeps the quotes it was
    // added with.
    if (movieFirst)
        expected.prepend('"' + m_root + "/work/first.mpg\"");
    QCOMPARE(model.Lines(), expected);
    // The first name alone decides the folder the add ends in: that of first.mpg when a movie
    // leads, else that of the first list.
    QCOMPARE(CurrentDirectory(), m_root + (movieFirst ? "/work" : "/lists"));
}

QTEST_GUILESS_MAIN(TestAddMovies)
#include "test_addmovies.moc"
