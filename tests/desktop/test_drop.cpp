// Files dropped on the player: the names a drag carries, the main window's
// drop (replace, play) and the editor's (append), and drops that carry
// nothing to play.
#include "../player/playerfixture.h"
#include "model/moviepaths.h"
#include "widgets/filedrop.h"

#include <QDir>
#include <QMimeData>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds drags in memory and hands them to the player, then checks the list, the playing state,
// the current folder and the commands sent to the fake movie device. A drag is a text/uri-list
// made from raw path bytes, and it enters through WMDropFiles for the main window, through
// AddDroppedFiles for the editor, or as Qt events sent to the form. Most tests load and play two
// old movies, clear the recorded commands and then drop, so that what is recorded afterwards comes
// from the drop alone. The fixture is set up anew for each row, and the current folder is reset
// with it because a drop may move it.
std::unique_ptr<QMimeData> uriList(const QByteArray& lines)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("text/uri-list"), lines);
    return data;
}

// Encodes bytes and not characters, so a name that is not UTF-8 survives: "caf\xe9 2.mpg" becomes
// caf%E9%202.mpg. The slash is exempt, which keeps the path readable as one.
QByteArray fileUri(const QByteArray& path)
{
    return "file://" + path.toPercentEncoding("/");
}

// Ends each address with CR LF, as the format asks. The caller owns the result and has to keep it
// alive during the drop.
std::unique_ptr<QMimeData> filesDrop(const QList<QByteArray>& paths)
{
    QByteArray lines;
    for (const QByteArray& p : paths)
        lines += fileUri(p) + "\r\n";
    return uriList(lines);
}

} // namespace

// The helpers before the slots read the player's state or make files; the slots do the dropping
// and checking through the one fixture.
class TestDrop : public QObject {
    Q_OBJECT
    PlayerFixture f;

    // The file field of each entry in list order, as raw bytes, so that names which are not UTF-8
    // compare exactly.
    QList<QByteArray> entries()
    {
        QList<QByteArray> out;
        for (int i = 0; i < f.player->Movies().MovieCount(); ++i)
            out << f.player->Movies().GetMovieField(i, mfFile);
        return out;
    }
    QStringList opened() const
    {
        // The movies opened since the last clearCommands, oldest first. Opens without a file name
        // are left out. The names are decoded for printing, so this suits tests with plain names.
        QStringList out;
        for (const MciCommandRecord& r : f.mci->commands(MCI_OPEN))
            if (r.hasElement)
                out << QFile::decodeName(r.element);
        return out;
    }
    // A folder of its own with names a naive drop would break.
    QByteArray folder(const char* name)
    {
        // The name may hold quotes and blanks. A folder that already exists is fine and its path
        // is returned just the same.
        const QByteArray path = QFile::encodeName(f.dir->path()) + '/' + name;
        QDir().mkpath(QFile::decodeName(path));
        return path;
    }
    // Made from the bytes, so that a name that is not UTF-8 stays as it is.
    QByteArray fileIn(const QByteArray& dir, const QByteArray& name)
    {
        // The folder must exist already. The file is empty, or emptied if it was there. A failure
        // ends the whole run, since the test after it would check nothing real.
        const QByteArray path = dir + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            qFatal("cannot make %s", path.constData());
        ::close(fd);
        return path;
    }

private slots:
    void initTestCase() { PlayerFixture::initTestCase(); }
    void init()
    {
        // The fixture comes first, because its folder is what the current folder is then set to.
        // Relative names in a test would otherwise depend on the row before.
        f.init();
        QDir::setCurrent(f.dir->path());
    }
    void cleanup() { f.cleanup(); }

    void namesADragCarries_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QList<QByteArray>>("names");
        // 309 bytes in all, with a single part of 304, more than common file systems allow. That
        // is no obstacle, since this test reads addresses and opens no files.
        const QByteArray longName = "/tmp/" + QByteArray(300, 'x') + ".mpg";
        QTest::newRow("escaped blank") << QByteArray("file:///tmp/a%20b.mpg\r\n") << QList<QByteArray>{"/tmp/a b.mpg"};
        // The list also ends without a line break, and its last line must still count.
        QTest::newRow("not UTF-8") << QByteArray("file:///tmp/caf%E9.mpg") << QList<QByteArray>{"/tmp/caf\xe9.mpg"};
        // Three ways to say this machine appear in this table: no host, localhost, and a single
        // slash with no host part at all.
        QTest::newRow("localhost, LF ends") << QByteArray("file://localhost/x.mpg\nfile:/y.mpg\n")
                                            << QList<QByteArray>{"/x.mpg", "/y.mpg"};
        // The scheme is matched without regard to case; lines that are empty or start with # give
        // no name.
        QTest::newRow("comments and blank lines") << QByteArray("# a comment\r\n\r\nFILE:///z.mls\r\n")
                                                  << QList<QByteArray>{"/z.mls"};
        // Addresses that are not local files are skipped one at a time, so the good one at the end
        // still gets through.
        QTest::newRow("web and other hosts") << QByteArray("http://example.org/a.mpg\r\nfile://elsewhere/b.mpg\r\n"
                                                           "smb://host/c.mpg\r\nfile:///ok.mpg\r\n")
                                             << QList<QByteArray>{"/ok.mpg"};
        // A raw ? or # begins a query or fragment and is not part of a file name, and %00 would
        // cut the name short as a C string. None of the three gives a name.
        QTest::newRow("query, fragment, zero byte") << QByteArray("file:///a.mpg?x\r\nfile:///b.mpg#y\r\nfile:///c%00.mpg\r\n")
                                                     << QList<QByteArray>{};
        QTest::newRow("quotes and commas") << QByteArray("file:///tmp/%22a%22,b.mpg") << QList<QByteArray>{"/tmp/\"a\",b.mpg"};
        QTest::newRow("longer than the design's limit") << "file://" + longName << QList<QByteArray>{longName};
    }
    void namesADragCarries()
    {
        QFETCH(QByteArray, list);
        QFETCH(QList<QByteArray>, names);
        QCOMPARE(DroppedFileNames(uriList(list).get()), names);
    }

    // A drop on the main window (replace, play) or on the editor (append),
    // on a playing list of two or an empty one. Dropped names live in a folder
    // of their own; "old1"/"old2" stand for the entries before the drop.
    void dropCases_data()
    {
        // The rows cross the window, the state before and the kind of drop. In listAfter, names
        // other than old1 and old2 are relative to the folder of the dropped files.
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QList<QByteArray>>("dropped");
        QTest::addColumn<QList<QByteArray>>("listAfter");
        // Dropping on the main window starts the first new entry. The editor leaves playing alone:
        // the old movie goes on, or the player stays closed.
        QTest::addColumn<QString>("after");   // "first dropped plays", "old plays on", "closed"
        // The current folder moves to the dropped files when the list is replaced or was empty. It
        // stays when old entries remain in the list.
        QTest::addColumn<bool>("folderMoves");

        const QList<QByteArray> three = {"one \"1\".mpg", "caf\xe9 2.mpg", "three,3.mpg"};
        const QList<QByteArray> old = {"old1", "old2"};
        QTest::newRow("three on the playing main window") << "main" << true << three << three
                                                          << "first dropped plays" << true;
        QTest::newRow("three on the playing editor") << "editor" << true << three << old + three
                                                     << "old plays on" << false;
        QTest::newRow("three on the empty editor") << "editor" << false << three << three << "closed" << true;
        // A list resolves its relative entries against its own folder.
        QTest::newRow("list on the main window") << "main" << true << QList<QByteArray>{"my list.mls"}
                                                 << QList<QByteArray>{"relative.mpg", "sub dir/x.mpg"}
                                                 << "first dropped plays" << true;
        // Appended to a list that is not empty, the current folder stays,
        // and the list's entries still resolve against the list's folder.
        QTest::newRow("list on the playing editor") << "editor" << true << QList<QByteArray>{"my list.mls"}
                                                    << old + QList<QByteArray>{"relative.mpg", "sub dir/x.mpg"}
                                                    << "old plays on" << false;
        QTest::newRow("list on the empty editor") << "editor" << false << QList<QByteArray>{"my list.mls"}
                                                  << QList<QByteArray>{"relative.mpg", "sub dir/x.mpg"} << "closed"
                                                  << true;
    }
    void dropCases()
    {
        QFETCH(QString, window);
        QFETCH(bool, playing);
        QFETCH(QList<QByteArray>, dropped);
        QFETCH(QList<QByteArray>, listAfter);
        QFETCH(QString, after);
        QFETCH(bool, folderMoves);

        const QList<QByteArray> old = {f.file("old1.mpg"), f.file("old2.mpg")};
        if (playing) {
            f.load(old);
            f.play();
            // Makes sure that the old movie really plays, as otherwise "old plays on" would prove
            // nothing.
            QCOMPARE(f.player->State(), psPlaying);
        }
        // Forgets the open and play commands of the setup, so sent() and commands() below show the
        // effect of the drop.
        f.mci->clearCommands();
        const QByteArray before = CurrentDirectory();

        const QByteArray dir = folder("dropped files");
        // The first entry of the dropped list. It has to exist because the main window row goes on
        // to play it; the second entry is checked by name and is not made.
        fileIn(dir, "relative.mpg");
        QList<QByteArray> paths;
        for (const QByteArray& name : dropped) {
            paths << fileIn(dir, name);
            if (name.endsWith(".mls"))
                writeTestFile(paths.last(), "relative.mpg,Title\r\n\"sub dir/x.mpg\"\r\n");
        }
        std::unique_ptr<QMimeData> drop = filesDrop(paths);
        if (window == QLatin1String("main"))
            f.form->WMDropFiles(drop.get());
        else
            f.player->AddDroppedFiles(drop.get());
        f.settle();

        QList<QByteArray> expected;
        // Turns the short names into full paths: old2 becomes the second old movie, and sub
        // dir/x.mpg becomes that path below the folder of the dropped list.
        for (const QByteArray& e : listAfter)
            expected << (e == "old1"              ? old[0]
                         : e == "old2"            ? old[1]
                         : e.startsWith("cwd/") ? before + e.mid(3)
                                                  : dir + '/' + e);
        QCOMPARE(entries(), expected);
        // Compared with the folder noted before the drop, so a move is caught where none is
        // expected.
        QCOMPARE(CurrentDirectory(), folderMoves ? dir : before);
        // The suppression of the cover must be over once the drop is done, whichever way it went.
        QVERIFY(!f.player->SuppressCover());
        if (after == QLatin1String("first dropped plays")) {
            QCOMPARE(f.player->CurrentEntry(), 0);
            QCOMPARE(f.player->State(), psPlaying);
            // Looks at the last open, so it holds with or without an old movie. The list being
            // right does not prove yet that its first entry is what was opened.
            QCOMPARE(f.mci->commands(MCI_OPEN).last().element, expected[0]);
            if (playing)
                QCOMPARE(f.sent().first(), QStringLiteral("CLOSE"));   // the old movie stopped first
        } else {
            QCOMPARE(f.player->CurrentEntry(), 0);
            QCOMPARE(f.player->State(), after == QLatin1String("old plays on") ? psPlaying : psClosed);
            // No command at all may have gone out: even a stop and restart of the same movie would
            // be heard, though the state would read the same afterwards.
            QVERIFY(f.sent().isEmpty());
        }
        for (const QByteArray& p : paths)
            ::unlink(p.constData());   // the temporary folder cannot name every one of them to remove it
    }

    void dropsWithNothingToPlay_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty") << "empty";
        QTest::newRow("web address") << "web";
        QTest::newRow("folder") << "folder";
        QTest::newRow("FIFO named like a list") << "fifo";
        QTest::newRow("missing file") << "missing";
    }
    void dropsWithNothingToPlay()
    {
        QFETCH(QString, kind);
        // One drop goes to both windows in turn. As neither may change anything, the second call
        // still meets the state the first one found.
        const QList<QByteArray> old = {f.file("old1.mpg"), f.file("old2.mpg")};
        f.load(old);
        f.play();
        f.mci->clearCommands();

        QByteArray target;
        // The folder is named like a list, so the ending alone must not decide what it is.
        if (kind == QLatin1String("folder"))
            target = folder("a folder.mls");
        else if (kind == QLatin1String("fifo")) {
            // A plain open of a FIFO for reading waits for a writer, and none comes here. Reading
            // it as a list would hang the player, so its type has to be looked at first.
            target = QFile::encodeName(f.dir->path()) + "/pipe.mls";
            QVERIFY(mkfifo(target.constData(), 0600) == 0);
        } else if (kind == QLatin1String("missing"))
            target = QFile::encodeName(f.dir->path()) + "/gone.mpg";
        // The first two kinds name no file, so target stays empty and is not used for them.
        std::unique_ptr<QMimeData> drop = kind == QLatin1String("empty") ? uriList({})
                                          : kind == QLatin1String("web") ? uriList("https://example.org/a.mpg\r\n")
                                                                         : filesDrop({target});
        f.form->WMDropFiles(drop.get());
        f.player->AddDroppedFiles(drop.get());
        // The main window must find out that there is nothing to play before it clears the list;
        // replacing first would lose the old entries.
        QCOMPARE(entries(), old);
        QCOMPARE(f.player->State(), psPlaying);
        QVERIFY(f.sent().isEmpty());
    }

    // A name with a line break cannot be kept in a list line: a drop of
    // nothing else keeps the list byte for byte and says why; one with
    // other names takes those.
    void dropOfNamesAListCannotKeep_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QList<QByteArray>>("dropped");
        // True when at least one name can be kept, so the old list gives way to it.
        QTest::addColumn<bool>("replaced");
        QTest::newRow("main window, only a broken name") << "main" << QList<QByteArray>{"two\nlines.mpg"} << false;
        QTest::newRow("main window, CR in the name") << "main" << QList<QByteArray>{"cr\rname.mpg"} << false;
        QTest::newRow("editor, only a broken name") << "editor" << QList<QByteArray>{"two\nlines.mpg"} << false;
        QTest::newRow("main window, a good one beside") << "main"
                                                        << QList<QByteArray>{"two\nlines.mpg", "good one.mpg"} << true;
    }
    void dropOfNamesAListCannotKeep()
    {
        QFETCH(QString, window);
        QFETCH(QList<QByteArray>, dropped);
        QFETCH(bool, replaced);
        const QList<QByteArray> old = {f.file("old1.mpg"), f.file("old2.mpg")};
        f.load(old);
        // A title with quotes and a comma needs quoting in its list line. If the list were taken
        // apart and rebuilt, a difference in quoting would show in the comparison of the lines.
        f.player->Movies().SetMovieField(1, mfTitle, "A \"title\", kept");
        f.play();
        const QList<QByteArray> linesBefore = f.player->Movies().Lines();
        f.mci->clearCommands();
        // The recorded boxes are shared by the fixture as a whole, so older ones have to go before
        // counting.
        PlayerFixture::boxes().clear();

        const QByteArray dir = folder("broken names");
        QList<QByteArray> paths;
        for (QByteArray name : dropped)
            paths << fileIn(dir, name.replace("\\n", "\n").replace("\\r", "\r"));
        std::unique_ptr<QMimeData> drop = filesDrop(paths);
        if (window == QLatin1String("main"))
            f.form->WMDropFiles(drop.get());
        else
            f.player->AddDroppedFiles(drop.get());
        f.settle();

        // Exactly one message, also when a good name in the same drop is taken.
        QCOMPARE(PlayerFixture::boxes().size(), 1);
        QVERIFY2(f.boxTexts().first().contains(QLatin1String("line break")), qPrintable(f.boxTexts().first()));
        if (replaced) {
            // In the row that replaces the list the good name comes last, and it alone becomes an
            // entry.
            QCOMPARE(entries(), QList<QByteArray>{paths.last()});
            QCOMPARE(f.player->State(), psPlaying);
        } else {
            // Compares whole list lines and not just file names, so titles and quoting count as
            // well.
            QCOMPARE(f.player->Movies().Lines(), linesBefore);
            QCOMPARE(f.player->State(), psPlaying);
            QVERIFY(f.sent().isEmpty());
        }
        for (const QByteArray& p : paths)
            ::unlink(p.constData());
    }

    // A track of a disc image is named as the player names it, a path into
    // the image: dropped or handed over, it plays as on the command line.
    void aTrackOfADiscImagePlays()
    {
        // The image is a plain file, so the track path below it does not exist for the file
        // system. A bare test for existence would refuse it like the missing file in
        // dropsWithNothingToPlay, so the part before the track has to be recognised as an image.
        const QByteArray dir = folder("a disc \"here\"");
        fileIn(dir, "disc.cue");
        const QByteArray track = dir + "/disc.cue/MPEGAV/AVSEQ02.DAT";
        std::unique_ptr<QMimeData> drop = filesDrop({track});
        f.form->WMDropFiles(drop.get());
        f.settle();
        QCOMPARE(entries(), QList<QByteArray>{track});
        QCOMPARE(f.player->State(), psPlaying);
        // The full track path must reach the device unchanged, and not the path of the image.
        QCOMPARE(f.mci->commands(MCI_OPEN).last().element, track);
    }

    void qtDropEventsOnTheWindow()
    {
        f.form->show();
        const QByteArray dir = folder("qt drop");
        const QList<QByteArray> two = {fileIn(dir, "first.mpg"), fileIn(dir, "second.mpg")};
        std::unique_ptr<QMimeData> files = filesDrop(two);
        std::unique_ptr<QMimeData> web = uriList("http://example.org/a.mpg\r\n");
        const QPoint at = f.form->rect().center();

        // A drag with nothing to play is refused on entry, so the user sees that before letting
        // go.
        QDragEnterEvent refused(at, Qt::CopyAction, web.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.form, &refused);
        QVERIFY(!refused.isAccepted());

        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, files.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.form, &enter);
        QVERIFY(enter.isAccepted());
        // The source offers a move as well, but the answer must be a copy: after a move it may
        // delete the originals, which are the files now in the list.
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, files.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.form, &drop);
        QVERIFY(drop.isAccepted());
        // The names therefore have to be read during the event itself; keeping the pointer for
        // later would leave it dangling.
        files.reset();   // the drag source is gone once the drop is over
        // Polls, so the list may be filled after the event has returned.
        QTRY_COMPARE(entries(), two);
        f.settle();
        QCOMPARE(f.player->State(), psPlaying);
        // One open, of the first file: the second waits in the list for its turn.
        QVERIFY2(opened().size() == 1 && opened()[0] == QFile::decodeName(two[0]), qPrintable(opened().join('|')));
    }
};

// Runs with a full application object, because the form is a real widget and receives events.
QTEST_MAIN(TestDrop)
#include "test_drop.moc"
