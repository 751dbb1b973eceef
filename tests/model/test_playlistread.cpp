// Other players' playlists added to the list: each entry a movie link, what
// names no local movie file left out and told once, and hostile files
// refused or read without harm.
#include "hostileplaylists.h"
#include "model/moviebatch.h"
#include "model/moviepaths.h"
#include "model/movielistmodel.h"
#include "playback/movielistloader.h"
#include "recordinghost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using Lines = QList<QByteArray>;
using Notices = QList<MovieListModel::ListNotice>;

namespace {
// Adds the outer quotes only. Quotes inside the field aren't doubled, so rows whose fields hold
// any write the escaped form out by hand.
QByteArray quoted(const QByteArray& field)
{
    return '"' + field + '"';
}

// Takes the text as UTF-8, so a row can write its characters as plain byte escapes, and gives the
// bytes of a whole UTF-16 file in the byte order asked for.
QByteArray utf16(const QByteArray& utf8, QStringConverter::Encoding encoding)
{
    // Without WriteBom the encoder would write no byte-order mark, and the file would have nothing
    // at its start to tell UTF-16 LE from BE.
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder(QString::fromUtf8(utf8));
}

// n copies of a byte, for the lines that are far too long.
QByteArray many(char c, qsizetype n)
{
    // The constructor takes the size before the byte. Swapped arguments would still compile, since
    // each converts silently to the other's type, and would give the wrong length.
    return QByteArray(n, c);
}

// Leaves the playlist element open: a row that uses it must add the closing tag itself, unless a
// cut file is what it tests. The vlc prefix is declared here because the rows with vlc:option
// elements aren't valid XML with namespaces without it.
const QByteArray xspfHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<playlist xmlns=\"http://xspf.org/ns/0/\" "
                            "xmlns:vlc=\"http://www.videolan.org/vlc/playlist/ns/0/\" version=\"1\">\n";
} // namespace

// Qt Test runs init and cleanup around each data row, not just each function, so a row starts with
// its own empty folder, no notices and a report count of 0. The models made here get the shared
// host, which writes what it hears back into these fields.
class TestPlaylistRead : public QObject {
    Q_OBJECT

    QByteArray startDir;
    // Held by pointer so that init can make a new folder for the next row; resetting it deletes
    // the folder with all it holds.
    std::unique_ptr<QTemporaryDir> dir;
    QByteArray root;    // canonical path of dir
    QByteArray lists;   // root + "/lists", where the playlists are
    Notices notices;
    int reports = 0;

    // Writes a file below root and returns its absolute path. The folder it goes into must exist
    // already, and a file of the same name is overwritten. Failure ends the program, because
    // QVERIFY returns without a value and so can't be used in a function that has to return one.
    QByteArray put(const QByteArray& relative, const QByteArray& content)
    {
        const QByteArray path = root + '/' + relative;
        QFile f(QFile::decodeName(path));
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write test file");
        // The file is flushed and closed when f goes out of scope here, so the caller can have it
        // read at once.
        return path;
    }

    // The list that adding the playlist gives, from a folder of its own.
    Lines added(const QByteArray& name, const QByteArray& content)
    {
        // The model lasts only for this call, but its notices go through host into the fixture, so
        // a test can check them after the lines have come back.
        const QByteArray path = put("lists/" + name, content);
        MovieListModel model(&host);
        model.AddMovies({path}, false);
        return model.Lines();
    }

    // Hears what the model tells of the playlists an add read.
    struct NoticeHost : MovieListHost {
        // Leads back to the fixture, whose counters outlive the single model.
        TestPlaylistRead* test;
        explicit NoticeHost(TestPlaylistRead* t) : test(t) {}
        void ReportListNotices(const QList<ListNotice>& n) override
        {
            // Notices pile up over all reports while reports counts the calls, which is how a test
            // tells one report naming two lists from two reports naming one each.
            test->notices += n;
            ++test->reports;
        }
    } host{this};

private slots:
    void init()
    {
        // Must be taken before the chdir below, as cleanup returns to it.
        startDir = CurrentDirectory();
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // The temporary folder may be reached through a symbolic link. Expected lines are built
        // from root and compared byte for byte, so the link is resolved once, here.
        root = QFile::encodeName(QFileInfo(dir->path()).canonicalFilePath());
        lists = root + "/lists";
        // "a folder" is there for the rows whose entries name an existing directory and must be
        // left out.
        QVERIFY(QDir(dir->path()).mkpath("lists/a folder") && QDir(dir->path()).mkpath("work"));
        // Entries resolve against the playlist's folder, not where we stand.
        QVERIFY(chdir((root + "/work").constData()) == 0);
        notices.clear();
        reports = 0;
    }
    void cleanup()
    {
        // Leave the temporary folder before it is deleted; otherwise the process would stand in a
        // folder that is gone, and the next init would have no directory to remember.
        QVERIFY(chdir(startDir.constData()) == 0);
        dir.reset();
    }

    // Expected lines have the form of the list's own lines: file, title, cover, start and stop,
    // with empty fields at the end dropped and a field with a space, comma or quote in quotes. The
    // placeholders are needed because Qt Test calls this before init, when the folder doesn't
    // exist yet.
    void entries_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Lines>("lines");   // "@" stands for the playlists' folder, "~" for the one above
        QTest::addColumn<int>("leftOut");

        // Blanks around an entry are trimmed but those inside stay, ".." is resolved away, and an
        // #EXTINF with nothing after its comma gives no title field.
        QTest::newRow("m3u: paths, relative and absolute, among comments and blank lines")
            << QByteArray("plain.m3u")
            << QByteArray("#EXTM3U\n\n# made by hand\n  sub dir/a b.mpg  \n/m/c.mpg\n#EXTINF:-1,\n../up.mpg\n")
            << Lines{quoted("@/sub dir/a b.mpg"), "/m/c.mpg", "~/up.mpg"} << 0;
        // In the second directive the comma in "x,y" is inside quotes, so the title starts after
        // group-title="g". The last entry shows that a title serves one entry and isn't carried on
        // to the next.
        QTest::newRow("m3u8: titles after the first comma outside quotes")
            << QByteArray("titles.m3u8")
            << QByteArray("#EXTM3U\n#EXTINF:123,Title, with a comma\n/m/a.mpg\n"
                          "#EXTINF:-1 tvg-name=\"x,y\" group-title=\"g\",The \"real\" one\n/m/b.mpg\n"
                          "/m/untitled.mpg\n")
            << Lines{"/m/a.mpg,\"Title, with a comma\"", "/m/b.mpg,\"The \"\"real\"\" one\"", "/m/untitled.mpg"}
            << 0;
        // Fractions are cut, not rounded: 12.9 gives 0:00:12, and 5400 gives 1:30:00. The spelling
        // with two colons counts too, and an unknown option is passed over. For c.mpg a start of
        // 0.4 comes to 0 and a stop of 86400 is a full day, so neither field is filled.
        QTest::newRow("m3u8: VLC's start and stop, in seconds with fractions")
            << QByteArray("selections.m3u8")
            << QByteArray("#EXTM3U\n#EXTVLCOPT:start-time=12.9\n#EXTVLCOPT:stop-time=5400\n/m/a.mpg\n"
                          "#EXTVLCOPT::stop-time=61\n#EXTVLCOPT:network-caching=300\n/m/b.mpg\n"
                          "#EXTVLCOPT:start-time=0.4\n#EXTVLCOPT:stop-time=86400\n/m/c.mpg\n")
            << Lines{"/m/a.mpg,,,\" 0:00:12\",\" 1:30:00\"", "/m/b.mpg,,,,\" 0:01:01\"", "/m/c.mpg"} << 0;
        // Escapes are decoded only in file: addresses: a%20b becomes "a b", while the plain path
        // /m/e%20f.mpg keeps its percent sign. Bytes that aren't UTF-8, from %FF or raw, must come
        // through unchanged.
        QTest::newRow("m3u: file addresses, escapes and non-UTF-8 bytes")
            << QByteArray("addresses.m3u")
            << QByteArray("file:///m/a%20b%FF.mpg\nfile://localhost/m/%23c%3F.mpg\nfile:/m/d.mpg\n"
                          "/m/e%20f.mpg\n/m/#g?.mpg\n/m/caf\xe9.mpg\n")
            << Lines{quoted("/m/a b\xff.mpg"), "/m/#c?.mpg", "/m/d.mpg", "/m/e%20f.mpg", "/m/#g?.mpg",
                     "/m/caf\xe9.mpg"}
            << 0;
        // Fifteen lines, two kept, so 13 left out. "new folder/" doesn't exist and falls by its
        // final slash alone, other playlists aren't followed, and %00 and %0A would decode to
        // bytes 0 and 10. The Windows path has no scheme, so it counts as a file name relative to
        // the list.
        QTest::newRow("m3u: what names no local movie file is left out")
            << QByteArray("mixed.m3u")
            << QByteArray("http://example.com/a.mpg\nrtsp://example.com/b\nfile://elsewhere/m/c.mpg\n"
                          "a folder\na folder/\nnew folder/\nother.m3u\nmixed.m3u\n/m/list.XSPF\nfile://\n"
                          "file:///m/nul%00.mpg\nfile:///m/break%0A.mpg\nvlc://quit\n/m/kept.mpg\nC:\\Movies\\d.mpg\n")
            << Lines{"/m/kept.mpg", "@/C:\\Movies\\d.mpg"} << 13;
        // Entries come in the order of their numbers, 1, 3, 10, not in file or text order. A
        // repeated File3 replaces the earlier one, Title2 without a File2 gives nothing and isn't
        // counted as left out, and the claimed number of entries plays no part.
        QTest::newRow("pls: by numbers, in any order and letter case")
            << QByteArray("numbers.pls")
            << QByteArray("[playlist]\nNumberOfEntries=3\nFile3=/m/c.mpg\nfile1 = a b.mpg\nTITLE1=First, \"one\"\n"
                          "Length1=-1\nTitle2=no file\nFile10=/m/j.mpg\nFile3=/m/c again.mpg\nVersion=2\n")
            << Lines{quoted("@/a b.mpg") + ",\"First, \"\"one\"\"\"", quoted("/m/c again.mpg"), "/m/j.mpg"} << 0;
        // The two left out are the web address and the empty File3, so an entry with no value
        // counts as well.
        QTest::newRow("pls: addresses left out")
            << QByteArray("stream.pls")
            << QByteArray("[playlist]\nFile1=http://radio.example/stream\nTitle1=Radio\nFile2=file:///m/x%20y.mpg\n"
                          "File3=\n")
            << Lines{quoted("/m/x y.mpg")} << 2;
        // The first of two local locations wins, with the white space around it trimmed. Titles
        // and tracks outside the trackList aren't entries, a line break in a title becomes a
        // space, and a cover that is a web address is dropped without counting the track as left
        // out.
        QTest::newRow("xspf: location, title, image and VLC's options")
            << QByteArray("full.xspf")
            << xspfHead + "<title>Not an entry</title><trackList>\n<track>\n"
                          "  <location>\n   file:///m/a%20b.mpg\n  </location>\n"
                          "  <location>file:///m/second.mpg</location>\n"
                          "  <title>A &amp; B, &quot;quoted&quot;</title><image>covers/c%20d.jpg</image>\n"
                          "  <annotation>passed over</annotation>\n"
                          "  <extension application=\"http://www.videolan.org/vlc/playlist/0\">\n"
                          "    <vlc:id>0</vlc:id><vlc:option>start-time=65</vlc:option>"
                          "<vlc:option>stop-time=70.5</vlc:option>\n"
                          "  </extension>\n</track>\n"
                          "<track><location>rel%C3%A9.mpg</location><title>Line\nbreak</title>"
                          "<image>http://example.com/cover.jpg</image></track>\n"
                          "</trackList><extension application=\"http://www.videolan.org/vlc/playlist/0\">"
                          "<vlc:item tid=\"0\"/><track><location>/m/not-a-track.mpg</location></track>"
                          "</extension></playlist>\n"
            << Lines{"\"/m/a b.mpg\",\"A & B, \"\"quoted\"\"\",\"@/covers/c d.jpg\",\" 0:01:05\",\" 0:01:10\"",
                     "@/rel\xc3\xa9.mpg,\"Line break\""}
            << 0;
        // The second track is kept because one of its three locations is local. The three left out
        // are the track with only a web address, the one with no location, and the one naming the
        // folder that init made.
        QTest::newRow("xspf: without its namespace, a local location among others, entries left out")
            << QByteArray("plain.xspf")
            << QByteArray("<playlist version=\"1\"><trackList><track><location>/m/a.mpg</location></track>"
                          "<track><location>http://example.com/a.mpg</location><location></location>"
                          "<location>file:///m/alternative.mpg</location></track>"
                          "<track><location>http://example.com/b.mpg</location></track><track/>"
                          "<track><location>a%20folder</location></track></trackList></playlist>")
            << Lines{"/m/a.mpg", "/m/alternative.mpg"} << 3;
    }
    void entries()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, content);
        QFETCH(Lines, lines);
        QFETCH(int, leftOut);
        // Only the expected lines are filled in; the content keeps its relative entries, since
        // resolving them is what is tested.
        for (QByteArray& line : lines)
            line.replace("@/", lists + '/').replace("~/", root + '/');
        QCOMPARE(added(name, content), lines);
        // A list that loses nothing must cause no report at all, not one with a count of 0.
        if (leftOut == 0) {
            QCOMPARE(reports, 0);
        } else {
            // Said once, for the list, with the count.
            QCOMPARE(reports, 1);
            QCOMPARE(notices.size(), 1);
            QCOMPARE(notices[0].list, lists + '/' + name);
            QCOMPARE(notices[0].leftOut, qsizetype(leftOut));
            QVERIFY(!notices[0].broken);
        }
    }

    void oneNoticeForAnAdd()
    {
        // Two playlists with entries left out and a .mls among them: one
        // report naming both, none for the add after it.
        const QByteArray a = put("lists/a.m3u", "http://x/1\n/m/a.mpg\n");
        const QByteArray b = put("lists/b.pls", "[playlist]\nFile1=ftp://x/2\nFile2=ftp://x/3\n");
        // The .mls holds a web address as well, to show that lists of this kind are neither
        // filtered nor reported.
        const QByteArray c = put("lists/c.mls", "/m/c.mpg\r\nhttp://x/4\r\n");
        MovieListModel model(&host);
        model.AddMovies({a, "/m/movie.mpg", b, c}, false);
        // One movie from a, the plain movie, none from b and both lines of c: 1 + 1 + 0 + 2 = 4.
        QCOMPARE(model.MovieCount(), 4);
        QCOMPARE(reports, 1);
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices[0].list, a);
        QCOMPARE(notices[0].leftOut, qsizetype(1));
        QCOMPARE(notices[1].list, b);
        QCOMPARE(notices[1].leftOut, qsizetype(2));
        // Adding the same list again reports again: a notice isn't held back because it was given
        // before.
        model.AddMovies({a}, false);
        QCOMPARE(reports, 2);
        model.AddMovies({c, "/m/d.mpg"}, false);
        QCOMPARE(reports, 2);
    }

    void relativeToThePlaylistWhateverTheName()
    {
        // Named relative to where we stand, with or without changeDir.
        put("lists/rel.m3u", "movie.mpg\n");
        for (bool changeDir : {false, true}) {
            // Both rounds must start from root: init left the process in work, where
            // "lists/rel.m3u" names nothing.
            QVERIFY(chdir(root.constData()) == 0);
            MovieListModel model(&host);
            model.AddMovies({"lists/rel.m3u"}, changeDir);
            QCOMPARE(model.Lines(), Lines{lists + "/movie.mpg"});
        }
    }

    // In contrast to entries_data, each row also says whether the list counts as broken. That is
    // kept apart from the count of entries left out: a row can be broken with a count of 0, or
    // whole with entries missing.
    void hostile_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<int>("leftOut");
        QTest::addColumn<bool>("broken");

        // "@" stands for the playlists' folder, "~" for the one above.
        const QByteArray laughs = BillionLaughsXspf();
        QTest::newRow("billion laughs") << QByteArray("laughs.xspf") << laughs << Lines{} << 0 << true;
        // The entity points at the file that hostile() writes. The list must give no entry at all,
        // not an entry with the entity left blank.
        QTest::newRow("external entity naming a local file")
            << QByteArray("entity.xspf")
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE playlist [ <!ENTITY x SYSTEM \"file://~/secret.txt\"> ]>"
                          "\n<playlist xmlns=\"http://xspf.org/ns/0/\" version=\"1\"><trackList><track>"
                          "<location>/m/&x;.mpg</location><title>&x;</title></track></trackList></playlist>\n")
            << Lines{} << 0 << true;
        // An error ends the reading but doesn't undo it: the track completed before the error
        // stays, and the unfinished one isn't counted as left out. The next row expects the same
        // of a file that stops in the middle of a tag.
        QTest::newRow("undeclared entity")
            << QByteArray("undeclared.xspf")
            << xspfHead + "<trackList><track><location>/m/a.mpg</location></track><track><title>&x;</title>"
                          "</track></trackList></playlist>\n"
            << Lines{"/m/a.mpg"} << 0 << true;
        QTest::newRow("cut short after a track")
            << QByteArray("short.xspf")
            << xspfHead + "<trackList><track><location>/m/a.mpg</location></track><track><locat"
            << Lines{"/m/a.mpg"} << 0 << true;
        // The XML is well formed, but its root isn't a playlist, and that alone makes the list
        // broken.
        QTest::newRow("no playlist at all") << QByteArray("html.xspf") << QByteArray("<html><body/></html>")
                                            << Lines{} << 0 << true;
        // The long line, a little over 10 << 20 = 10,485,760 bytes, costs only itself: it counts
        // as one entry left out, and reading goes on with the next line.
        QTest::newRow("a line of 10 MB, then an entry")
            << QByteArray("long.m3u") << "/m/" + many('a', 10 << 20) + ".mpg\r\n/m/b.mpg\r\n" << Lines{"/m/b.mpg"} << 1
            << false;
        QTest::newRow("a location of 10 MB")
            << QByteArray("long.xspf")
            << xspfHead + "<trackList><track><location>/m/" + many('a', 10 << 20)
                   + "</location></track><track><location>/m/b.mpg</location></track></trackList></playlist>"
            << Lines{"/m/b.mpg"} << 1 << false;
        // The claimed number must not set how much is read or reserved. Entry 2000000000 is a
        // valid number and sorts after entry 1, while the far longer number is passed over without
        // being counted.
        QTest::newRow("NumberOfEntries=2000000000")
            << QByteArray("claims.pls")
            << QByteArray("[playlist]\r\nNumberOfEntries=2000000000\r\nFile2000000000=/m/last.mpg\r\n"
                          "File99999999999999999999=/m/too-far.mpg\r\nFile1=/m/first.mpg\r\n")
            << Lines{"/m/first.mpg", "/m/last.mpg"} << 0 << false;
        // The title holds characters of two, three and four UTF-8 bytes. The last one needs a
        // surrogate pair in UTF-16, so a reader that takes each 16-bit unit for a character would
        // fail here.
        const QByteArray titled = "#EXTM3U\n#EXTINF:-1,Caf\xc3\xa9 \xe2\x80\x93 \xf0\x9f\x8e\xac\n/m/a b.mpg\n";
        const Lines titledLines{"\"/m/a b.mpg\",\"Caf\xc3\xa9 \xe2\x80\x93 \xf0\x9f\x8e\xac\""};
        QTest::newRow("UTF-16 LE") << QByteArray("wide.m3u") << utf16(titled, QStringConverter::Utf16LE)
                                   << titledLines << 0 << false;
        QTest::newRow("UTF-16 BE") << QByteArray("wide.m3u8") << utf16(titled, QStringConverter::Utf16BE)
                                   << titledLines << 0 << false;
        QTest::newRow("UTF-16 PLS")
            << QByteArray("wide.pls")
            << utf16("[playlist]\r\nFile1=/m/a b.mpg\r\nTitle1=Caf\xc3\xa9 \xe2\x80\x93 \xf0\x9f\x8e\xac\r\n",
                     QStringConverter::Utf16LE)
            << titledLines << 0 << false;
        // The location has no scheme, yet %20 is decoded: an XSPF location is always an address,
        // while in an M3U the same text would be a plain path and keep its escape.
        QTest::newRow("UTF-16 XSPF")
            << QByteArray("wide.xspf")
            << utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><playlist xmlns=\"http://xspf.org/ns/0/\" "
                     "version=\"1\"><trackList><track><location>/m/a%20b.mpg</location>"
                     "<title>Caf\xc3\xa9 \xe2\x80\x93 \xf0\x9f\x8e\xac</title></track></trackList></playlist>",
                     QStringConverter::Utf16BE)
            << titledLines << 0 << false;
        // If the mark weren't removed, the first line would no longer start with "#" and would be
        // taken for an entry.
        QTest::newRow("UTF-8 byte-order mark") << QByteArray("marked.m3u") << "\xef\xbb\xbf" + titled
                                               << titledLines << 0 << false;
        QTest::newRow("UTF-8 byte-order mark, XSPF")
            << QByteArray("marked.xspf")
            << "\xef\xbb\xbf" + xspfHead + "<trackList><track><location>/m/a.mpg</location></track></trackList>"
                                           "</playlist>"
            << Lines{"/m/a.mpg"} << 0 << false;
        // The last line has no line end and must still count as an entry.
        QTest::newRow("CR LF line ends")
            << QByteArray("crlf.m3u") << QByteArray("#EXTM3U\r\n#EXTINF:-1,One\r\n/m/a.mpg\r\n/m/b.mpg")
            << Lines{"/m/a.mpg,One", "/m/b.mpg"} << 0 << false;
        QTest::newRow("CR line ends")
            << QByteArray("cr.pls") << QByteArray("[playlist]\rFile1=/m/a.mpg\rTitle1=One\rFile2=/m/b.mpg\r")
            << Lines{"/m/a.mpg,One", "/m/b.mpg"} << 0 << false;
        // The list names itself in three ways: by relative name, by absolute path and by file
        // address. Each is left out instead of being read again, so there is no endless nesting.
        QTest::newRow("a playlist that names itself")
            << QByteArray("self.m3u")
            << QByteArray("self.m3u\n@/self.m3u\nfile://@/self.m3u\n/m/a.mpg\n") << Lines{"/m/a.mpg"}
            << 3 << false;
        QTest::newRow("an XSPF that names itself")
            << QByteArray("self.xspf") << xspfHead + "<trackList><track><location>self.xspf</location></track>"
                                                     "</trackList></playlist>"
            << Lines{} << 1 << false;
        // The zero bytes and /m/b.mpg make up one line. It gives neither an entry nor a count, and
        // the entry before it stays.
        QTest::newRow("bytes 0") << QByteArray("zeros.m3u") << "/m/a.mpg\n" + many('\0', 1 << 20) + "/m/b.mpg\n"
                                 << Lines{"/m/a.mpg"} << 0 << false;
    }
    void hostile()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, content);
        QFETCH(Lines, lines);
        QFETCH(int, leftOut);
        QFETCH(bool, broken);
        // The target of the external entity row. Its text contains the word that the loop below
        // looks for, so a leak of either the file's name or its content into a line would show.
        put("secret.txt", "The secret words");
        content.replace("~/", root + '/').replace("@/", lists + '/');
        const Lines got = added(name, content);
        QCOMPARE(got, lines);
        for (const QByteArray& line : got)
            QVERIFY2(!line.contains("secret"), line.constData());
        // Entries left out and a broken list each call for a report, but both together still make
        // only one.
        QCOMPARE(reports, leftOut > 0 || broken ? 1 : 0);
        if (reports > 0) {
            // value(0) gives an empty notice if the list has none, so a report without notices
            // fails the comparison or passes as zeros instead of reading past the end.
            QCOMPARE(notices.value(0).leftOut, qsizetype(leftOut));
            QCOMPARE(notices.value(0).broken, broken);
        }
    }

    void largePlaylistsAreReadInBackground()
    {
        // The one test the windows make before they read: every kind of
        // list counts by its size, a movie never does.
        QByteArray text = "#EXTM3U\n";
        // The size is tested before each entry is added, so the text ends at or just above the
        // limit and never below it.
        for (int i = 0; text.size() < LargeMovieListBytes; ++i)
            text += "#EXTINF:-1,Movie " + QByteArray::number(i) + "\n/m/movie " + QByteArray::number(i) + ".mpg\n";
        // The address comes before the header to give the notice something to count. The header is
        // then no longer the first line, and the titles must be read all the same.
        const QByteArray large = put("lists/large.m3u8", "http://x/y\n" + text);
        const QByteArray small = put("lists/small.xspf", xspfHead + "<trackList/></playlist>");
        // The same bytes as the large lists under a movie's name, so only the kind can make the
        // difference.
        const QByteArray movie = put("lists/large.mpg", text);
        QVERIFY(ReadsInBackground({large}, {}));
        // A relative name is looked up in the folder passed along: the process stands in work,
        // where this name leads nowhere.
        QVERIFY(ReadsInBackground({"lists/large.m3u8"}, root));
        QVERIFY(!ReadsInBackground({small, movie}, {}));
        for (const char* kind : {".pls", ".xspf", ".M3U", ".mls"})
            QVERIFY2(ReadsInBackground({put(QByteArray("lists/large") + kind, text)}, {}), kind);

        // Read there, the entries and the notice come as at once.
        MovieListModel model(&host);
        MovieListLoader loader;
        bool done = false;
        // The loader has no host and only hands over a batch. Adding that batch in the callback is
        // what fills the model and sends the report, so nothing may be checked before done is set.
        loader.read({large}, false, CurrentDirectory(), CurrentDirectory(), [&](MovieBatch batch) {
            model.AddMovies(std::move(batch));
            done = true;
        });
        // Events are processed while this waits; a plain sleep would keep a callback that comes
        // through the event loop from running.
        QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
        QVERIFY(model.MovieCount() > 1000);
        // The address left out takes no place in the list, so the first real entry has index 0.
        QCOMPARE(model.GetMovieField(0, mfTitle), QByteArray("Movie 0"));
        QCOMPARE(model.GetMovieField(0, mfFile), QByteArray("/m/movie 0.mpg"));
        QCOMPARE(reports, 1);
        QCOMPARE(notices.value(0).leftOut, qsizetype(1));
    }
};

// The class with Q_OBJECT is defined in a source file, not a header, so its moc output has to be
// included at the end.
QTEST_MAIN(TestPlaylistRead)
#include "test_playlistread.moc"
