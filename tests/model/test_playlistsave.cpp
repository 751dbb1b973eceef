// Saving the list as XSPF and M3U8 and reading it back: the same files,
// titles, covers (XSPF) and selections, with paths relative to the list or
// not; and the kind of list a name and a filter choose.
#include "model/displaytext.h"
#include "model/m3ufile.h"
#include "model/moviepaths.h"
#include "model/movielistmodel.h"
#include "model/playlistfile.h"
#include "model/timetext.h"
#include "model/xspffile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using Lines = QList<QByteArray>;
// Lets the enum be stored in a QVariant, which is how Qt Test keeps the cells of a data table. It
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ListFormat)

namespace {

// A file that can't be opened gives a marker text, so that a failed check shows it instead of
// looking like an empty file.
QByteArray contentOf(const QByteArray& path)
{
    QFile f(QFile::decodeName(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A link as the player takes it: file, title as shown, cover, and the
// selection it plays (a stop not after the start plays to the end).
struct Played {
    QByteArray file;
    QString title;
    QByteArray cover;
    // Times are fractions of a day: 0:00:05 is 5 / 86400. 0 means not set, for start and stop
    // alike.
    double start = 0;
    double stop = 0;
    // Comparing the doubles exactly is enough, since both sides come from StrToTimeDef on times in
    // whole seconds.
    bool operator==(const Played&) const = default;
};

// Reduces a list to what matters in playing it, so that two lists written differently, 0:0:7
// against 0:00:07 for instance, still compare equal. Without withCovers the covers are blanked,
// which must be done on both sides of a comparison.
QList<Played> played(const MovieListModel& model, bool withCovers)
{
    QList<Played> out;
    for (int i = 0; i < model.MovieCount(); ++i) {
        Played p;
        p.file = model.GetMovieField(i, mfFile);
        // Titles are compared as shown, not as bytes: "Caf\xe9" in the table comes back from an
        // M3U8 as UTF-8, with other bytes but the same text.
        p.title = DisplayText(model.GetMovieField(i, mfTitle));
        p.cover = withCovers ? model.GetMovieField(i, mfCover) : QByteArray();
        p.start = StrToTimeDef(model.GetMovieField(i, mfStart), 0);
        const double stop = StrToTimeDef(model.GetMovieField(i, mfStop), 0);
        // The entry after.mpg starts at 10 seconds and stops at 5, so its stop becomes 0. A format
        // may therefore drop such a stop when saving without failing the comparison.
        p.stop = stop > p.start ? stop : 0;
        out.append(p);
    }
    return out;
}

// Only for failure messages. Paths are percent-encoded so that bytes that aren't UTF-8 can be told
// apart in the output, and times are multiplied by 86400 to show seconds.
QString describe(const QList<Played>& list)
{
    QStringList out;
    for (const Played& p : list)
        out << QStringLiteral("[%1 | %2 | %3 | %4 | %5]")
                   .arg(QString::fromLatin1(p.file.toPercentEncoding("/ ")), p.title,
                        QString::fromLatin1(p.cover.toPercentEncoding("/ ")))
                   .arg(p.start * 86400)
                   .arg(p.stop * 86400);
    return out.join(QLatin1Char('\n'));
}

} // namespace

// Checks saving in three ways: round trips through real files, the exact text that M3u8Text and
// XspfText produce, and the choice of format by SavedListFormat alone. init and cleanup run around
// every data row, so saved files don't pass from one row to the next.
class TestPlaylistSave : public QObject {
    Q_OBJECT

    QByteArray startDir;
    std::unique_ptr<QTemporaryDir> dir;
    QByteArray root;
    QByteArray folder;   // where the list and most of its movies are

    // Entries a naive writer or reader gets wrong; "@" stands for folder.
    Lines table() const
    {
        // Other tests pick entries by index (0 for "a b.mpg", 4 for "x,y.mpg", 5 for "plain.mpg"),
        // so add new ones at the end. The string literals broken in the middle of a word are meant
        // so: in "\xaf" "code" the c would otherwise be read as part of the hex escape.
        Lines lines{
            "\"@/a b.mpg\",\"A, \"\"quoted\"\" title\",\"@/covers/c d.jpg\",\" 0:00:05\",\" 0:01:30\"",
            "\"@/#hash 100%.mpg\",,,,\" 0:00:10\"",
            "\"@/caf\xe9 \xff.mpg\",Caf\xe9,\"@/\xe9.jpg\",\" 1:00:00\"",
            "\"/m/q?x=1&y;z.mpg\",\"\xc3\x9c" "n\xc3\xaf" "code \xe2\x9c\x93\",,12:00:05,13:00:00",
            "\"@/sub dir/x,y.mpg\",\"Title # with % signs %20\",\"/elsewhere/cover, one.jpg\"",
            "/m/plain.mpg",
            "\"@/#start.mpg\",\"#EXTINF:-1,not a directive\"",
            "\"@/after.mpg\",,,\" 0:00:10\",\" 0:00:05\"",
            "\"@/a:b.mpg\",,,0:0:7",
            "\"@/ lead.mpg\"",
            "\"@/trail.mpg \"",
            "\"@/100%41.mpg\",\"<tag> & 'apostrophe'\"",
        };
        // Every "@" is replaced, in file and cover alike, so no entry can contain a real one.
        for (QByteArray& line : lines)
            line.replace("@", folder);
        return lines;
    }

    // Goes through a .mls file on disk, so the model gets its entries by the same reading as any
    // other list. Each call overwrites table.mls in folder.
    MovieListModel listOf(const Lines& lines)
    {
        const QByteArray mls = folder + "/table.mls";
        QFile f(QFile::decodeName(mls));
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the table");
        for (const QByteArray& line : lines)
            f.write(line + "\r\n");
        // Closed before the model reads it, because the last lines could otherwise still be in the
        // buffer.
        f.close();
        MovieListModel model;
        model.AddMovies({mls}, true);
        return model;
    }

private slots:
    void init()
    {
        startDir = CurrentDirectory();
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        root = QFile::encodeName(QFileInfo(dir->path()).canonicalFilePath());
        // The folder's own name has a comma, spaces, "#" and "%20", so each absolute path below it
        // needs quoting or escaping even when the movie's name is plain.
        folder = root + "/my movies, #1 %20";
        QVERIFY(QDir().mkpath(QFile::decodeName(folder + "/covers")));
        QVERIFY(chdir(root.constData()) == 0);
    }
    void cleanup()
    {
        // Tests and adds may have moved the process by now. It must leave the temporary folder
        // before that is deleted.
        QVERIFY(chdir(startDir.constData()) == 0);
        dir.reset();
    }

    void roundTrip_data()
    {
        QTest::addColumn<ListFormat>("format");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("relative");
        QTest::addColumn<bool>("covers");   // the format keeps them
        QTest::newRow("XSPF") << ListFormat::Xspf << QByteArray("list.xspf") << false << true;
        QTest::newRow("XSPF, relative") << ListFormat::Xspf << QByteArray("list.xspf") << true << true;
        QTest::newRow("M3U8") << ListFormat::M3u << QByteArray("list.m3u8") << false << false;
        QTest::newRow("M3U8, relative") << ListFormat::M3u << QByteArray("list.m3u8") << true << false;
        // Only the relative form is listed for .mls; the absolute one is compared with the plain
        // save in absoluteByDefault.
        QTest::newRow("mls, relative") << ListFormat::Mls << QByteArray("list.mls") << true << true;
    }
    void roundTrip()
    {
        // .mls -> format -> .mls gives the entries back as they play.
        QFETCH(ListFormat, format);
        QFETCH(QByteArray, name);
        QFETCH(bool, relative);
        QFETCH(bool, covers);
        const MovieListModel original = listOf(table());
        // An entry lost while reading the table would be missing from both sides of the comparison
        // below and go unnoticed, so the count is checked first.
        QCOMPARE(original.MovieCount(), int(table().size()));
        const QByteArray saved = folder + '/' + name;
        original.SaveMovies(saved, format, relative);

        // Read from elsewhere: relative entries belong to the list's folder.
        QVERIFY(chdir("/") == 0);
        MovieListModel read;
        read.AddMovies({saved}, true);
        QVERIFY(chdir(root.constData()) == 0);
        // Saved outside folder and read back once more, so the entries have to be complete without
        // the place of the first list.
        const QByteArray again = root + "/again.mls";
        read.SaveMovies(again);
        MovieListModel back;
        back.AddMovies({again}, false);
        // The covers flag goes to both sides: for M3U8, which doesn't keep covers, they are
        // blanked in the original as well.
        QVERIFY2(played(back, covers) == played(original, covers),
                 qPrintable(QStringLiteral("saved:\n") + QString::fromUtf8(contentOf(saved)) + QStringLiteral("\ngot:\n")
                            + describe(played(back, covers)) + QStringLiteral("\nwanted:\n")
                            + describe(played(original, covers))));
    }

    // All three rows expect entry 4, "sub dir/x,y.mpg", in the manner of its format:
    // percent-encoded in XSPF, plain in M3U8, quoted for its comma in .mls. The line break in
    // front, or the opening tag, proves that no folder comes before the path.
    void relativeListsMoveWithTheirMovies_data()
    {
        QTest::addColumn<ListFormat>("format");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("written");   // how an entry under the folder is written
        QTest::newRow("XSPF") << ListFormat::Xspf << QByteArray("list.xspf")
                              << QByteArray("<location>sub%20dir/x%2Cy.mpg</location>");
        QTest::newRow("M3U8") << ListFormat::M3u << QByteArray("list.m3u8") << QByteArray("\nsub dir/x,y.mpg\n");
        QTest::newRow("mls") << ListFormat::Mls << QByteArray("list.mls") << QByteArray("\n\"sub dir/x,y.mpg\",");
    }
    void relativeListsMoveWithTheirMovies()
    {
        QFETCH(ListFormat, format);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, written);
        const MovieListModel original = listOf(table());
        const QByteArray saved = folder + '/' + name;
        original.SaveMovies(saved, format, true);
        const QByteArray text = contentOf(saved);
        QVERIFY2(text.contains(written), text.constData());
        QVERIFY2(text.contains("/m/plain.mpg"), "an entry elsewhere stays absolute");

        // The folder with its list, moved: the entries follow.
        const QByteArray moved = root + "/on the stick";
        // After the rename the old folder no longer exists under its name, so an entry that still
        // held the old path would show in the comparisons below.
        QVERIFY(::rename(folder.constData(), moved.constData()) == 0);
        MovieListModel read;
        read.AddMovies({moved + '/' + name}, true);
        QCOMPARE(read.GetMovieField(4, mfFile), moved + "/sub dir/x,y.mpg");
        QCOMPARE(read.GetMovieField(0, mfFile), moved + "/a b.mpg");
        QCOMPARE(read.GetMovieField(5, mfFile), QByteArray("/m/plain.mpg"));
        // M3U8 has no place for a cover, so only the other two formats can bring it back.
        if (format != ListFormat::M3u)
            QCOMPARE(read.GetMovieField(0, mfCover), moved + "/covers/c d.jpg");
    }

    void absoluteByDefault()
    {
        // Without the option nothing is written relative, in any format.
        const MovieListModel original = listOf(table());
        for (const auto& [format, name] : {std::pair{ListFormat::Xspf, "a.xspf"}, std::pair{ListFormat::M3u, "a.m3u8"},
                                           std::pair{ListFormat::Mls, "a.mls"}}) {
            const QByteArray saved = folder + '/' + name;
            original.SaveMovies(saved, format, false);
            const QByteArray text = contentOf(saved);
            // The first pattern finds a relative M3U8 entry, the second a relative XSPF one. An
            // absolute M3U8 entry can't match by accident: the "#" and "%" in the folder's name
            // make it a file address, with the space written as %20. The .mls form is covered by
            // the comparison that follows.
            QVERIFY2(!text.contains("sub dir/x,y.mpg\n") && !text.contains(">sub%20dir"), text.constData());
        }
        // The designed save is the list as it stands.
        original.SaveMovies(folder + "/b.mls");
        // The short call and the one that names the format and no relative paths must write the
        // same bytes.
        original.SaveMovies(folder + "/c.mls", ListFormat::Mls, false);
        QCOMPARE(contentOf(folder + "/c.mls"), contentOf(folder + "/b.mls"));
    }

    // In the second check "/l/" is the list's folder. "sub/a b.mpg" can be relative, but "c:d.mpg"
    // on its own would look like an address with the scheme "c", and "#e.mpg" like a comment, so
    // both stay absolute.
    void m3u8AsOthersReadIt()
    {
        // Titles as UTF-8, VLC's options only for a selection, a path
        // written plainly only where VLC and mpv both take it so.
        const Lines lines{"\"/m/a b.mpg\",\"Caf\xe9, one\",/m/c.jpg,\" 0:00:05\",\" 0:01:30\"",
                          "/m/x%41.mpg,,,\" 0:00:07\"",
                          "\"/m/#1?.mpg\",T",
                          "/m/\xff.mpg",
                          ",No file",
                          "/m/stop.mpg,,,,0:00:09",
                          "/m/to-end.mpg,,,0:00:09,0:00:03"};
        // x%41.mpg left plain could be decoded to xA.mpg, so it is written as an address with its
        // percent sign as %25. The byte \xff can't stand in a UTF-8 file and becomes %FF. The line
        // without a file gives nothing, the cover is dropped, and the last entry's stop, 3 seconds
        // against a start of 9, isn't written.
        QCOMPARE(M3u8Text(lines),
                 QByteArray("#EXTM3U\n"
                            "#EXTINF:-1,Caf\xc3\xa9, one\n#EXTVLCOPT:start-time=5\n#EXTVLCOPT:stop-time=90\n/m/a b.mpg\n"
                            "#EXTVLCOPT:start-time=7\nfile:///m/x%2541.mpg\n"
                            "#EXTINF:-1,T\nfile:///m/%231%3F.mpg\n"
                            "file:///m/%FF.mpg\n"
                            "#EXTVLCOPT:stop-time=9\n/m/stop.mpg\n"
                            "#EXTVLCOPT:start-time=9\n/m/to-end.mpg\n"));
        // Relative where it reads back the same everywhere, else absolute.
        QCOMPARE(M3u8Text({"\"/l/sub/a b.mpg\"", "/l/c:d.mpg", "/l/#e.mpg", "/other/f.mpg"}, "/l/"),
                 QByteArray("#EXTM3U\nsub/a b.mpg\n/l/c:d.mpg\nfile:///l/%23e.mpg\n/other/f.mpg\n"));
    }

    void xspfAsVlcReadsIt()
    {
        // The cover lies below "/l/" and is written relative, while the movies lie elsewhere and
        // stay absolute. The control character \x01 isn't allowed in XML 1.0, not even escaped, so
        // a space takes its place. A track without title, cover or selection gets its location
        // only.
        QCOMPARE(XspfText({"\"/m/a b.mpg\",\"A & <b>\x01\",\"/l/c d.jpg\",\" 0:00:05\"", "/m/plain.mpg"}, "/l/"),
                 QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<playlist xmlns=\"http://xspf.org/ns/0/\" "
                            "xmlns:vlc=\"http://www.videolan.org/vlc/playlist/ns/0/\" version=\"1\">\n"
                            "\t<trackList>\n"
                            "\t\t<track>\n"
                            "\t\t\t<location>file:///m/a%20b.mpg</location>\n"
                            "\t\t\t<title>A &amp; &lt;b&gt; </title>\n"
                            "\t\t\t<image>c%20d.jpg</image>\n"
                            "\t\t\t<extension application=\"http://www.videolan.org/vlc/playlist/0\">\n"
                            "\t\t\t\t<vlc:option>start-time=5</vlc:option>\n"
                            "\t\t\t</extension>\n"
                            "\t\t</track>\n"
                            "\t\t<track>\n"
                            "\t\t\t<location>file:///m/plain.mpg</location>\n"
                            "\t\t</track>\n"
                            "\t</trackList>\n"
                            "</playlist>\n"));
    }

    void kindByNameOrFilter_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<ListFormat>("chosen");
        QTest::addColumn<ListFormat>("saved");
        // In the first four rows the name and the filter disagree, and the name wins, in any
        // letter case.
        QTest::newRow("typed xspf") << QByteArray("/l/a.xspf") << ListFormat::Mls << ListFormat::Xspf;
        QTest::newRow("typed M3U8") << QByteArray("/l/a.M3U8") << ListFormat::Mls << ListFormat::M3u;
        QTest::newRow("typed m3u") << QByteArray("/l/a.m3u") << ListFormat::Xspf << ListFormat::M3u;
        QTest::newRow("typed mls") << QByteArray("/l/a.mls") << ListFormat::Xspf << ListFormat::Mls;
        // An extension that stands for no list format, or no extension at all as in the next row,
        // leaves the choice to the filter.
        QTest::newRow("other extension, XSPF filter") << QByteArray("/l/a.txt") << ListFormat::Xspf << ListFormat::Xspf;
        QTest::newRow("other extension, M3U8 filter") << QByteArray("/l/a") << ListFormat::M3u << ListFormat::M3u;
        // As .pls can't be saved, it counts as any other extension: the filter decides, and the
        // file gets .mls content under the .pls name.
        QTest::newRow("PLS is read, not written") << QByteArray("/l/a.pls") << ListFormat::Mls << ListFormat::Mls;
        // With neither a known extension nor a format from the filter, .mls is what remains.
        QTest::newRow("all files") << QByteArray("/l/a.list") << ListFormat::None << ListFormat::Mls;
    }
    void kindByNameOrFilter()
    {
        QFETCH(QByteArray, name);
        QFETCH(ListFormat, chosen);
        QFETCH(ListFormat, saved);
        QCOMPARE(SavedListFormat(name, chosen), saved);
    }
};

QTEST_MAIN(TestPlaylistSave)
#include "test_playlistsave.moc"
