/*
 * Checks functions that work on movie and list paths as raw bytes: titles, extensions and list
 * formats, folder parts, absolute paths, Windows-style entries and the change of working
 * directory. Most tests are tables: a slot ending in _data adds the columns and rows, and Qt Test
 * then runs the slot of the same name once per row, fetching values by column name. Those tests
 * work on byte strings without creating the files they name. The test of the folder change
 * differs, since it moves the working directory of the whole process and has to put it back.
 */
#include "model/moviepaths.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

class TestMoviePaths : public QObject {
    Q_OBJECT
private slots:
    void defaultTitle_data();
    void defaultTitle();
    void movieListName_data();
    void movieListName();
    void folderPart_data();
    void folderPart();
    void absolutePath_data();
    void absolutePath();
    void normalAbsolutePathIsNotRewritten_data();
    void normalAbsolutePathIsNotRewritten();
    void unreadableCurrentDirectoryKeepsRelative();
    void changeToFolder();
    void windowsPathVariant_data();
    void windowsPathVariant();
};

// Entries of lists written on Windows, after adding made them absolute
// against the list's folder /l.
void TestMoviePaths::windowsPathVariant_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("variant");
    QTest::newRow("no backslash: none") << QByteArray("/l/a.mpg") << QByteArray();
    // Backslashes turn into slashes and the result is then normalized: /l/..\clips\a.mpg becomes
    // /l/../clips/a.mpg, and the dot dot removes /l.
    QTest::newRow("up a folder") << QByteArray("/l/..\\clips\\a.mpg") << QByteArray("/clips/a.mpg");
    // The drive and its root are dropped and the rest is placed under the list's folder, so
    // D:\movies\a.mpg in /l gives /l/movies/a.mpg.
    QTest::newRow("drive: the list's folder") << QByteArray("/l/D:\\movies\\a.mpg") << QByteArray("/l/movies/a.mpg");
    QTest::newRow("lower-case drive") << QByteArray("/l/d:\\a.mpg") << QByteArray("/l/a.mpg");
    QTest::newRow("root of the drive") << QByteArray("/l/\\movies\\a.mpg") << QByteArray("/l/movies/a.mpg");
    // A drive is one letter before the colon. Here two letters precede it, so the colon stays and
    // just the backslash changes.
    QTest::newRow("colon inside a name is no drive") << QByteArray("/l/ab:\\c.mpg") << QByteArray("/l/ab:/c.mpg");
    QTest::newRow("blanks and quotes stay") << QByteArray("/l/My \"Films\"\\a b.mpg") << QByteArray("/l/My \"Films\"/a b.mpg");
}

void TestMoviePaths::windowsPathVariant() {
    QFETCH(QByteArray, path);
    // QTEST fetches the expected value from the named column itself, so that column needs no
    // QFETCH.
    QTEST(WindowsPathVariant(path), "variant");
}

void TestMoviePaths::defaultTitle_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("title");
    QTest::newRow("last dot cuts") << QByteArray("/m/movie.part1.mpg") << QByteArray("movie.part1");
    QTest::newRow("no dot") << QByteArray("/m/movie") << QByteArray("movie");
    // The last dot is the first byte of the name, so cutting there leaves nothing; a hidden-file
    // name gets no special treatment.
    QTest::newRow("only dot first") << QByteArray("/m/.mpg") << QByteArray("");
    QTest::newRow("folder path") << QByteArray("/m/films/") << QByteArray("");
    // The dot counts only after the last slash; a search over the whole path would cut inside
    // /m.d.
    QTest::newRow("dot in folder only") << QByteArray("/m.d/movie") << QByteArray("movie");
    QTest::newRow("trailing dot") << QByteArray("/m/name.") << QByteArray("name");
    QTest::newRow("no folder") << QByteArray("clip.mpg") << QByteArray("clip");
    QTest::newRow("blanks kept") << QByteArray("/m/My Movie.mpg") << QByteArray("My Movie");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestMoviePaths::defaultTitle() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, title);
    QCOMPARE(DefaultTitle(path), title);
}

void TestMoviePaths::movieListName_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("extension");
    // Held as an int, which Qt Test can store and print without further declarations for the enum.
    QTest::addColumn<int>("format");   // ListFormat
    const int mls = int(ListFormat::Mls), none = int(ListFormat::None);
    QTest::newRow("lower") << QByteArray("/l/a.mls") << QByteArray(".mls") << mls;
    QTest::newRow("upper") << QByteArray("/l/A.MLS") << QByteArray(".MLS") << mls;
    QTest::newRow("mixed") << QByteArray("a.mLs") << QByteArray(".mLs") << mls;
    QTest::newRow("name is only the extension") << QByteArray("/l/.mls") << QByteArray(".mls") << mls;
    // The blank belongs to the extension, which is compared whole apart from letter case, so this
    // is no list.
    QTest::newRow("trailing blank") << QByteArray("/l/a.mls ") << QByteArray(".mls ") << none;
    QTest::newRow("longer extension") << QByteArray("/l/a.mlsx") << QByteArray(".mlsx") << none;
    QTest::newRow("movie") << QByteArray("/l/a.mpg") << QByteArray(".mpg") << none;
    QTest::newRow("dot in folder name") << QByteArray("/l.mls/movie") << QByteArray() << none;
    QTest::newRow("folder named like a list") << QByteArray("/l/x.mls/") << QByteArray() << none;
    QTest::newRow("no dot") << QByteArray("mls") << QByteArray() << none;
    QTest::newRow("empty") << QByteArray() << QByteArray() << none;
    QTest::newRow("m3u") << QByteArray("/l/a.m3u") << QByteArray(".m3u") << int(ListFormat::M3u);
    QTest::newRow("M3U8") << QByteArray("/l/a b.M3U8") << QByteArray(".M3U8") << int(ListFormat::M3u);
    QTest::newRow("pls") << QByteArray("/l/a.Pls") << QByteArray(".Pls") << int(ListFormat::Pls);
    QTest::newRow("xspf") << QByteArray("/l/a.xspf") << QByteArray(".xspf") << int(ListFormat::Xspf);
    QTest::newRow("m3u9") << QByteArray("/l/a.m3u9") << QByteArray(".m3u9") << none;
    // The last dot decides: .bak hides the .xspf before it, and the copy is not taken for a
    // playlist.
    QTest::newRow("kept copy") << QByteArray("/l/a.xspf.bak") << QByteArray(".bak") << none;
    QTest::newRow("folder named like a playlist") << QByteArray("/l.pls/movie") << QByteArray() << none;
}

void TestMoviePaths::movieListName() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, extension);
    QFETCH(int, format);
    QCOMPARE(PathExtension(path), extension);
    QCOMPARE(int(ListFormatOf(path)), format);
    // The two predicates differ in width: one accepts the Mls format alone, the other any format
    // except None, so an .m3u name fails the first and passes the second.
    QCOMPARE(IsMovieListName(path), format == int(ListFormat::Mls));
    QCOMPARE(IsListFileName(path), format != int(ListFormat::None));
}

void TestMoviePaths::folderPart_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("folder");
    QTest::newRow("file in folder") << QByteArray("/a/b/c.mls") << QByteArray("/a/b/");
    QTest::newRow("relative") << QByteArray("sub/c.mls") << QByteArray("sub/");
    QTest::newRow("no folder") << QByteArray("c.mls") << QByteArray();
    // The slash stays in the folder part, so appending the file name gives the path back and the
    // root is distinct from no folder.
    QTest::newRow("root") << QByteArray("/c.mls") << QByteArray("/");
}

void TestMoviePaths::folderPart() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, folder);
    QCOMPARE(PathFolderPart(path), folder);
}

void TestMoviePaths::absolutePath_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("cwd");
    QTest::addColumn<QByteArray>("absolute");
    const QByteArray cwd("/home/u/lists");
    QTest::newRow("empty stays empty") << QByteArray() << cwd << QByteArray();
    QTest::newRow("relative file") << QByteArray("a.mpg") << cwd << QByteArray("/home/u/lists/a.mpg");
    QTest::newRow("dot") << QByteArray(".") << cwd << QByteArray("/home/u/lists");
    QTest::newRow("dot slash") << QByteArray("./a.mpg") << cwd << QByteArray("/home/u/lists/a.mpg");
    QTest::newRow("dot dot") << QByteArray("../a.mpg") << cwd << QByteArray("/home/u/a.mpg");
    // The first dot dot cancels a, the second removes lists from the current directory, leaving
    // /home/u.
    QTest::newRow("a/../..") << QByteArray("a/../..") << cwd << QByteArray("/home/u");
    // Four steps up from a folder three levels deep: the surplus one is dropped at the root
    // instead of failing.
    QTest::newRow("above the root") << QByteArray("../../../../x") << cwd << QByteArray("/x");
    QTest::newRow("blanks") << QByteArray("My Films/a b.mpg") << cwd << QByteArray("/home/u/lists/My Films/a b.mpg");
    // A slash at the end survives, whereas a final dot or dot dot, as in the rows below, leaves
    // none behind.
    QTest::newRow("relative folder keeps slash") << QByteArray("sub/") << cwd << QByteArray("/home/u/lists/sub/");
    // The root already ends in a slash, so joining must not yield //a.
    QTest::newRow("cwd is root") << QByteArray("a") << QByteArray("/") << QByteArray("/a");
    QTest::newRow("double slash") << QByteArray("/a//b") << cwd << QByteArray("/a/b");
    QTest::newRow("leading double slash") << QByteArray("//a") << cwd << QByteArray("/a");
    QTest::newRow("dots inside absolute") << QByteArray("/a/./b/../c") << cwd << QByteArray("/a/c");
    QTest::newRow("final dot") << QByteArray("/a/b/.") << cwd << QByteArray("/a/b");
    QTest::newRow("final dot dot") << QByteArray("/a/b/..") << cwd << QByteArray("/a");
    QTest::newRow("root dot dot") << QByteArray("/..") << cwd << QByteArray("/");
    QTest::newRow("only slashes") << QByteArray("///") << cwd << QByteArray("/");
    // Bytes such as \xe9 and \xff here are not valid UTF-8; a detour through decoded text could
    // change them and the file would no longer be found.
    QTest::newRow("non-UTF-8 bytes") << QByteArray("\xe9t\xe9/../f\xff") << cwd << QByteArray("/home/u/lists/f\xff");
}

void TestMoviePaths::absolutePath() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, cwd);
    QFETCH(QByteArray, absolute);
    QCOMPARE(AbsolutePath(path, cwd), absolute);
}

void TestMoviePaths::normalAbsolutePathIsNotRewritten_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("file") << QByteArray("/m/a.mpg");
    QTest::newRow("root") << QByteArray("/");
    QTest::newRow("folder with slash") << QByteArray("/m/films/");
    QTest::newRow("hidden file") << QByteArray("/m/.hidden");
    // Only components that are exactly one or two dots are special; ..b, c.. and ... are ordinary
    // names.
    QTest::newRow("dots in names") << QByteArray("/m/..b/c../...");
    QTest::newRow("blanks") << QByteArray("/m/My Movie.mpg");
}

void TestMoviePaths::normalAbsolutePathIsNotRewritten() {
    QFETCH(QByteArray, path);
    const QByteArray out = AbsolutePath(path, "/elsewhere");
    QCOMPARE(out, path);
    // QByteArray shares its data when copied and constData() does not detach, so equal pointers
    // mean the argument came back without a new allocation.
    QVERIFY(out.constData() == path.constData());  // the same bytes, not a rebuilt copy
}

void TestMoviePaths::unreadableCurrentDirectoryKeepsRelative() {
    // An empty current directory stands for one that could not be read. A relative path then comes
    // back as given, while an absolute one is still normalized.
    QCOMPARE(AbsolutePath("a/b.mpg", QByteArray()), QByteArray("a/b.mpg"));
    QCOMPARE(AbsolutePath("/a/../b.mpg", QByteArray()), QByteArray("/b.mpg"));
}

void TestMoviePaths::changeToFolder() {
    const QByteArray before = CurrentDirectory();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Symbolic links are resolved because the system reports the working directory without them; a
    // temporary folder reached through a link would otherwise compare unequal.
    const QByteArray root = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());

    ChangeToFolderOf("no-folder.mls");  // empty folder part: nothing happens
    QCOMPARE(CurrentDirectory(), before);
    ChangeToFolderOf(root + "/missing/x.mls");  // failure ignored
    QCOMPARE(CurrentDirectory(), before);
    ChangeToFolderOf(root + "/x.mls");
    QCOMPARE(CurrentDirectory(), root);

    // Goes back before dir is destroyed and its folder removed, so the process is not left in a
    // deleted directory.
    QVERIFY(chdir(before.constData()) == 0);
}

QTEST_GUILESS_MAIN(TestMoviePaths)
#include "test_moviepaths.moc"
