/*
 * Checks how movie lists are parsed, read from disk and saved, and what is left on disk when that
 * fails. A test prepares files in a Scratch folder of its own, calls the reader or the writer, and
 * compares lines, raw bytes and often the folder's listing. Reading reports failure by returning
 * false, writing by throwing an Exception whose text is compared as well. Process-wide settings
 * such as the umask and the file-size limit are put back before the checks, because a failed check
 * leaves the test at once. Cases that need root, or that root would pass anyway, are skipped.
 */
#include "model/mlsfile.h"
#include "platform/exception.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <random>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using Lines = QList<QByteArray>;

// A scratch folder with helpers to put and get bytes.
class Scratch {
public:
    Scratch() { QVERIFY(m_dir.isValid()); }
    // Paths are kept as bytes in the file system's encoding, as the system calls take them; Qt's
    // file classes need decodeName to go back.
    QByteArray path(const char* name) const { return QFile::encodeName(m_dir.path()) + '/' + name; }
    // Replaces a file that is already there and returns its full path, so a call can stand
    // directly as an argument. A failure ends the whole run, since a test on a missing input would
    // prove nothing.
    QByteArray put(const char* name, const QByteArray& content) const {
        QFile f(QFile::decodeName(path(name)));
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write test file");
        return path(name);
    }
    // Hidden shows temporary files whose names begin with a dot, and System shows links that lead
    // nowhere. Without them a leftover would go unseen.
    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System); }

private:
    // Deletes the folder and its content when the test ends, also when a failed check returns
    // early.
    QTemporaryDir m_dir;
};

static void writeTestBytes(const QByteArray& path, const QByteArray& bytes) {
    QFile f(QFile::decodeName(path));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", path.constData());
}

// An unreadable file gives a marker text instead of an empty array, so a missing file cannot pass
// for an empty one. linksOfOtherUsers compares with this marker to show that no file was made.
static QByteArray contentOf(const QByteArray& path) {
    QFile f(QFile::decodeName(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

class TestMlsFile : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void readAppendsFileLines();
    void readAcrossPieces_data();
    void readAcrossPieces();
    void readLargeSingleLine();
    void readBinaryGarbage();
    void readFailureAddsNothing_data();
    void readFailureAddsNothing();
    void writeBytes_data();
    void writeBytes();
    void roundTrip();
    void writeFailureNamesFileAndKeepsOld_data();
    void writeFailureNamesFileAndKeepsOld();
    void interruptedWriteKeepsOldFile();
    void writeKeepsRightsAndLinks();
    void writeRefusesLinesThatWouldNotReadBack();
    void writeNamesOfEveryLength_data();
    void writeNamesOfEveryLength();
    void writeThroughLinks_data();
    void writeThroughLinks();
    void killedSaveLeavesNothingForGood();
    void readOnlyFolderSaysWhy();
    void saveErrorsSayTheSystemsReason_data();
    void saveErrorsSayTheSystemsReason();
    void linksOfOtherUsers_data();
    void linksOfOtherUsers();
};

// The system's words for an error number, as a save's message gives them.
static QByteArray reasonOf(int error) {
    char buffer[256];
    // This is the GNU form of strerror_r, which may return a string of its own and leave the
    // buffer unused, so the returned pointer must be taken.
    return strerror_r(error, buffer, sizeof buffer);
}

void TestMlsFile::parse_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Lines>("lines");
    QTest::newRow("empty file") << QByteArray() << Lines{};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << Lines{"a", "b"};
    QTest::newRow("CR only") << QByteArray("a\rb\r") << Lines{"a", "b"};
    QTest::newRow("LF only") << QByteArray("a\nb\n") << Lines{"a", "b"};
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << Lines{"a", "b", "c", "d"};
    QTest::newRow("no final line end") << QByteArray("a\r\nb") << Lines{"a", "b"};
    // Only CR followed by LF is a pair. Here the LF ends "a" and the CR ends an empty line.
    QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << Lines{"a", "", "b"};
    QTest::newRow("empty lines") << QByteArray("a\r\n\r\n\nb\r\n") << Lines{"a", "", "", "b"};
    // The first CR ends one empty line and the CR LF pair ends a second, so three bytes give two
    // lines.
    QTest::newRow("only line ends") << QByteArray("\r\r\n") << Lines{"", ""};
    // The text before the NUL still counts as a line although no line end follows it; the explicit
    // length 9 carries the bytes past the NUL into the array.
    QTest::newRow("NUL stops reading") << QByteArray("a\r\nb\0c\r\nd", 9) << Lines{"a", "b"};
    // Nothing stands between the line end and the NUL, so no empty line is added.
    QTest::newRow("NUL right after line end") << QByteArray("a\r\n\0b", 5) << Lines{"a"};
    QTest::newRow("NUL first") << QByteArray("\0a\r\n", 4) << Lines{};
    QTest::newRow("blanks kept") << QByteArray("  x , y \r\n") << Lines{"  x , y "};
    // Lists written on Windows may open with a UTF-8 byte-order mark.
    QTest::newRow("byte-order mark skipped") << QByteArray("\xEF\xBB\xBF" "a.mpg\r\nb\r\n") << Lines{"a.mpg", "b"};
    // With the mark taken off, the file is empty and gives no line, not one empty line.
    QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << Lines{};
    // The literal is broken after \xBF because the letter a is a hex digit and would be taken into
    // the escape.
    QTest::newRow("only the first mark") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "a") << Lines{"\xEF\xBB\xBF" "a"};
    QTest::newRow("mark later is text") << QByteArray("a\r\n\xEF\xBB\xBF" "b") << Lines{"a", "\xEF\xBB\xBF" "b"};
    QTest::newRow("start of a mark is text") << QByteArray("\xEF\xBB" "x\r\n") << Lines{"\xEF\xBB" "x"};
    QTest::newRow("cut mark is text") << QByteArray("\xEF\xBB") << Lines{"\xEF\xBB"};
}

void TestMlsFile::parse() {
    QFETCH(QByteArray, data);
    QFETCH(Lines, lines);
    // Each row is checked twice, once parsed from memory and once read from a file, so both ways
    // must agree.
    Lines got;
    ParseMovieListText(data, got);
    QCOMPARE(got, lines);

    Scratch dir;
    // The list already holds an entry, to show that reading adds behind it and does not clear the
    // list.
    Lines read{"kept"};
    QVERIFY(ReadMovieListFile(dir.put("x.mls", data), read));
    QCOMPARE(read, Lines{"kept"} + lines);
}

void TestMlsFile::readAppendsFileLines() {
    Scratch dir;
    Lines lines{"first"};
    QVERIFY(ReadMovieListFile(dir.put("a.mls", "one\r\ntwo\r\n"), lines));
    // "three" has no line end, yet it must come out as a whole line.
    QVERIFY(ReadMovieListFile(dir.put("b.mls", "three"), lines));
    QCOMPARE(lines, (Lines{"first", "one", "two", "three"}));
}

// Files are read in pieces; line ends, CR LF pairs and a byte 0 falling on
// the border between two pieces must read as if the file came whole.
void TestMlsFile::readAcrossPieces_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Lines>("lines");
    const qsizetype c = MovieListReadChunk;
    // After a1 the next byte is the last of the first piece; after a2 the next two bytes fill that
    // piece exactly.
    const QByteArray a1(c - 1, 'a'), a2(c - 2, 'a');
    // The CR closes the first piece and the LF opens the second. Unless the reader remembers the
    // CR, the LF would add an empty line.
    QTest::newRow("CR LF split by the border") << a1 + "\r\nb\r\n" << Lines{a1, "b"};
    QTest::newRow("CR last, text next") << a1 + "\rb" << Lines{a1, "b"};
    // Here the second piece begins with a CR LF pair of its own, so the empty line between the two
    // ends is real.
    QTest::newRow("CR last, CR LF next") << a1 + "\r\r\n" << Lines{a1, ""};
    QTest::newRow("LF last, LF next") << a1 + "\n\n" << Lines{a1, ""};
    QTest::newRow("CR LF just before the border") << a2 + "\r\nb" << Lines{a2, "b"};
    // 2 * c + 10 bytes fill two pieces and reach into a third, so the line has to be gathered over
    // more than one border.
    const QByteArray x(2 * c + 10, 'x');
    QTest::newRow("line over three pieces") << x + "\r\ny" << Lines{x, "y"};
    const QByteArray n(c + 5, 'n');
    QTest::newRow("NUL in the second piece") << n + QByteArray("\0\r\nmore", 7) << Lines{n};
    // The CR fills the first piece and the second opens with the NUL, so the reader must stop
    // there without adding an empty line.
    QTest::newRow("NUL first in the second piece") << a1 + "\r" + QByteArray("\0\nz", 3) << Lines{a1};
}

void TestMlsFile::readAcrossPieces() {
    QFETCH(QByteArray, data);
    QFETCH(Lines, lines);
    Scratch dir;
    Lines read;
    QVERIFY(ReadMovieListFile(dir.put("p.mls", data), read));
    // The sizes are compared first because this check prints both numbers, while the next one says
    // only that the lists differ.
    QCOMPARE(read.size(), lines.size());
    QVERIFY(read == lines);  // without printing a megabyte on failure

    // Through a taker, each line once, whole, whichever pieces it came in.
    Lines taken;
    Lines marked;
    for (const QByteArray& line : lines)
        marked << "<" + line + ">";
    // What the taker returns is what the list gets. The marks show where a call began and ended: a
    // line handed over in two parts would give two marked entries instead of one.
    QVERIFY(ReadMovieListFile(dir.put("p.mls", data), taken, [](const QByteArray& line) { return "<" + line + ">"; }));
    QCOMPARE(taken.size(), marked.size());
    QVERIFY(taken == marked);
}

void TestMlsFile::readLargeSingleLine() {
    Scratch dir;
    QByteArray big(10 * 1024 * 1024, 'x');
    // The comma shows that a line is not taken apart into fields at this level.
    big[5] = ',';
    Lines lines;
    QVERIFY(ReadMovieListFile(dir.put("big.mls", big), lines));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0], big);
}

void TestMlsFile::readBinaryGarbage() {
    Scratch dir;
    // The fixed seed gives the same garbage on each run, so the test does not pass one day and
    // fail the next.
    std::mt19937 rng(7);
    QByteArray garbage;
    for (int i = 0; i < 200000; ++i)
        garbage += char(rng() % 255 + 1);  // no NUL, so all of it is read
    garbage += QByteArray("\0tail\r\n", 7);
    Lines lines;
    QVERIFY(ReadMovieListFile(dir.put("g.mls", garbage), lines));
    qsizetype bytes = 0;
    for (const QByteArray& l : lines) {
        QVERIFY(!l.contains('\r') && !l.contains('\n') && !l.contains('\0'));
        bytes += l.size();
    }
    // Every CR and LF is left out of the lines whether it stands alone or in a pair, so the
    // lengths add up to the bytes read less these. The count takes in the tail's two: with 1500
    // counted, 1498 were read, and 200000 - 1500 + 2 = 198502 bytes remain.
    const qsizetype ends = garbage.count('\r') + garbage.count('\n');
    QCOMPARE(bytes, 200000 - ends + 2);  // the tail's CR LF lies past the NUL
    QVERIFY(!lines.contains("tail"));
}

void TestMlsFile::readFailureAddsNothing_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::newRow("missing") << QByteArray("missing");
    QTest::newRow("folder named x.mls") << QByteArray("folder");
    QTest::newRow("dangling link") << QByteArray("dangling");
    QTest::newRow("link to a folder") << QByteArray("linkdir");
    // Opening a pipe for reading normally waits for a writer, so a reader that does not guard
    // against it would hang the test instead of failing it.
    QTest::newRow("pipe (must not block)") << QByteArray("fifo");
    QTest::newRow("no read right") << QByteArray("noright");
}

void TestMlsFile::readFailureAddsNothing() {
    QFETCH(QByteArray, kind);
    Scratch dir;
    // For "missing" no branch below applies, and the name simply stays without a file.
    const QByteArray name = dir.path("x.mls");
    if (kind == "folder") {
        QVERIFY(mkdir(name.constData(), 0755) == 0);
    } else if (kind == "dangling") {
        QVERIFY(symlink("nowhere.mls", name.constData()) == 0);
    } else if (kind == "linkdir") {
        QVERIFY(symlink("/", name.constData()) == 0);
    } else if (kind == "fifo") {
        QVERIFY(mkfifo(name.constData(), 0600) == 0);
    } else if (kind == "noright") {
        // The permission bits do not stop root, so the open would succeed.
        if (geteuid() == 0)
            QSKIP("root reads any file; the other cases cover failing opens");
        dir.put("x.mls", "a\r\n");
        QVERIFY(chmod(name.constData(), 0) == 0);
    }
    // The entry in the list shows that a failed read leaves the caller's lines as they were.
    Lines lines{"kept"};
    QVERIFY(!ReadMovieListFile(name, lines));
    QCOMPARE(lines, Lines{"kept"});
}

void TestMlsFile::writeBytes_data() {
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("no lines") << Lines{} << QByteArray();
    QTest::newRow("every line ends in CR LF")
        << Lines{"/m/a.mpg,Title", "", "\"/m/b c.mpg\""} << QByteArray("/m/a.mpg,Title\r\n\r\n\"/m/b c.mpg\"\r\n");
    // The bytes are not valid UTF-8 and must be written without any conversion.
    QTest::newRow("bytes as they are") << Lines{"\xe9\xff\x01"} << QByteArray("\xe9\xff\x01\r\n");
}

void TestMlsFile::writeBytes() {
    QFETCH(Lines, lines);
    QFETCH(QByteArray, bytes);
    Scratch dir;
    // The old content is longer than the new, so a write into the same file without cutting it
    // would leave a tail that the comparison finds.
    const QByteArray name = dir.put("out.mls", "old content that is longer than the new one\r\n");
    WriteMovieListFile(name, lines);
    QCOMPARE(contentOf(name), bytes);
    QCOMPARE(dir.entries(), QStringList{"out.mls"});  // no temporary file left
    // A new file is created too.
    WriteMovieListFile(dir.path("new.mls"), lines);
    QCOMPARE(contentOf(dir.path("new.mls")), bytes);
}

void TestMlsFile::roundTrip() {
    Scratch dir;
    // The lines hold quotes, doubled quotes, extra commas, an empty line and a byte that is not
    // UTF-8. They must come back as plain text, since neither reading nor writing looks at fields.
    const Lines lines{"/m/a.mpg,\"A, the \"\"best\"\"\",/m/a.jpg,\" 0:00:10\",0:01:00", "", "\"\"", "/m/\xe9.mpg,,,,,extra"};
    WriteMovieListFile(dir.path("r.mls"), lines);
    Lines read;
    QVERIFY(ReadMovieListFile(dir.path("r.mls"), read));
    QCOMPARE(read, lines);
}

void TestMlsFile::writeFailureNamesFileAndKeepsOld_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QByteArray>("reason");   // after the name; none for our own refusal
    QTest::newRow("over a folder") << QByteArray("folder") << reasonOf(EISDIR);
    QTest::newRow("missing folder") << QByteArray("missing") << reasonOf(ENOENT);
    // The error for creating a file in /proc is left open, so "any" asks only that some reason
    // follows the name.
    QTest::newRow("file system without files") << QByteArray("proc") << QByteArray("any");
    QTest::newRow("read-only file") << QByteArray("readonly") << reasonOf(EACCES);
    QTest::newRow("empty name") << QByteArray("empty") << QByteArray();
}

void TestMlsFile::writeFailureNamesFileAndKeepsOld() {
    QFETCH(QByteArray, kind);
    QFETCH(QByteArray, reason);
    Scratch dir;
    QByteArray name;
    if (kind == "folder") {
        name = dir.path("x.mls");
        QVERIFY(mkdir(name.constData(), 0755) == 0);
        // The file inside shows that the folder was neither replaced nor emptied.
        dir.put("x.mls/inside", "keep");
    } else if (kind == "missing") {
        name = dir.path("nope/x.mls");
    } else if (kind == "proc") {
        name = "/proc/merlo-test.mls";
    } else if (kind == "readonly") {
        if (geteuid() == 0)
            QSKIP("root writes anyway");
        name = dir.put("x.mls", "old\r\n");
        // The folder itself stays writable, so renaming a new file over this one would succeed.
        // The refusal has to come from the rights of the file.
        QVERIFY(chmod(name.constData(), 0555) == 0);
    }
    try {
        WriteMovieListFile(name, {"new"});
        // QFAIL records the failure and returns from the test; it throws nothing that the catch
        // below could take for the expected error.
        QFAIL("no error");
    } catch (const Exception& e) {
        const QByteArray told(e.what());
        // In the "any" case the text around the name is 21 characters long, "Cannot create file "
        // with 19 and ": " with 2. A size above name.size() + 22 therefore asks for a reason of at
        // least two characters.
        if (reason.isEmpty())
            QCOMPARE(told, "Cannot create file " + name);
        else if (reason == "any")   // the system's own, whichever it is
            QVERIFY2(told.startsWith("Cannot create file " + name + ": ") && told.size() > name.size() + 22, e.what());
        else
            QCOMPARE(told, "Cannot create file " + name + ": " + reason);
    }
    if (kind == "folder")
        QCOMPARE(contentOf(dir.path("x.mls/inside")), QByteArray("keep"));
    if (kind == "readonly")
        QCOMPARE(contentOf(name), QByteArray("old\r\n"));
}

// A write that fails half-way (here: the file-size limit, which binds root
// as well) must leave the old file whole and no temporary file behind.
void TestMlsFile::interruptedWriteKeepsOldFile() {
    Scratch dir;
    const QByteArray old("old line 1\r\nold line 2\r\n");
    const QByteArray name = dir.put("x.mls", old);
    Lines lines;
    for (int i = 0; i < 1000; ++i)
        lines << "/m/a-long-enough-line-" + QByteArray::number(i) + ".mpg";

    struct rlimit saved;
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    struct rlimit small = saved;
    // The first lines take 29 bytes each with their CR LF, so a limit of 100 falls inside the
    // fourth line. Only the soft limit is lowered, because without privilege a lowered hard limit
    // could not be raised again.
    small.rlim_cur = 100;
    // By default this signal ends the process. When it is ignored, the write fails with EFBIG and
    // the writer can report it.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    QByteArray error;
    try {
        WriteMovieListFile(name, lines);
    } catch (const Exception& e) {
        error = e.what();
    }
    // Limit and handler go back before the checks: a failed check returns at once, and the tests
    // that follow would inherit the limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    // If nothing was thrown, error is still empty and this comparison fails.
    QCOMPARE(error, "Cannot write file " + name + ": " + reasonOf(EFBIG));
    QCOMPARE(contentOf(name), old);
    QCOMPARE(dir.entries(), QStringList{"x.mls"});
}

void TestMlsFile::writeKeepsRightsAndLinks() {
    Scratch dir;
    const QByteArray target = dir.put("real.mls", "old\r\n");
    QVERIFY(chmod(target.constData(), 0640) == 0);
    const QByteArray link = dir.path("link.mls");
    QVERIFY(symlink("real.mls", link.constData()) == 0);

    WriteMovieListFile(link, {"new"});

    struct stat st;
    // lstat looks at the link itself, stat further down at the file it leads to. Both are needed
    // to see that the link stayed and that its target kept its rights.
    QVERIFY(lstat(link.constData(), &st) == 0 && S_ISLNK(st.st_mode));
    QCOMPARE(contentOf(target), QByteArray("new\r\n"));
    QVERIFY(stat(target.constData(), &st) == 0);
    // The mask removes the file type from st_mode and leaves the permission bits with the setuid,
    // setgid and sticky bits.
    QCOMPARE(st.st_mode & 07777, mode_t(0640));

    // A known umask makes the expected rights of a new file certain: 0666 without 022 is 0644.
    const mode_t mask = umask(022);
    WriteMovieListFile(dir.path("fresh.mls"), {"x"});
    umask(mask);
    QVERIFY(stat(dir.path("fresh.mls").constData(), &st) == 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0644));
}

// A line holding a line break would come back as two entries: the save is
// refused before the file is touched.
void TestMlsFile::writeRefusesLinesThatWouldNotReadBack() {
    Scratch dir;
    const QByteArray name = dir.put("x.mls", "old\r\n");
    // The third line holds a NUL, at which reading stops, so the rest of the list would be lost.
    // Its length is given to keep the bytes behind the NUL.
    for (const QByteArray& bad : {QByteArray("/m/a\nb.mpg"), QByteArray("/m/a\rb.mpg"), QByteArray("/m/a\0b.mpg", 10)}) {
        try {
            // The bad line comes second, and the message must name it as entry 2, counting from 1.
            WriteMovieListFile(name, {"/m/fine.mpg", bad});
            QFAIL("no error");
        } catch (const Exception& e) {
            QVERIFY2(QByteArray(e.what()).startsWith("Cannot write file " + name + ": entry 2"), e.what());
        }
        QCOMPARE(contentOf(name), QByteArray("old\r\n"));
    }
    QCOMPARE(dir.entries(), QStringList{"x.mls"});
}

// The temporary file's name must not be longer than the list's own.
void TestMlsFile::writeNamesOfEveryLength_data() {
    QTest::addColumn<int>("length");
    // 255 bytes is the usual limit for a file name on Linux, so at that length a temporary name
    // longer than the list's own could not be created.
    for (int n : {1, 200, 248, 249, 250, 255})
        QTest::newRow(QByteArray::number(n).constData()) << n;
}

void TestMlsFile::writeNamesOfEveryLength() {
    QFETCH(int, length);
    Scratch dir;
    // Fills up with n in front of ".mls" and keeps the last bytes: 200 gives 196 times n and the
    // ending, while 1 gives only "s".
    const QByteArray name = QByteArray(length - 4 > 0 ? length - 4 : 0, 'n').append(".mls").right(length);
    WriteMovieListFile(dir.path(name.constData()), {"a"});
    QCOMPARE(contentOf(dir.path(name.constData())), QByteArray("a\r\n"));
    QCOMPARE(dir.entries(), QStringList{QString::fromLatin1(name)});
}

// A link is never replaced by a file: its final target gets the content, a
// dangling link has its target created, and a loop is refused.
void TestMlsFile::writeThroughLinks_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::newRow("dangling link") << QByteArray("dangling");
    QTest::newRow("chain of links") << QByteArray("chain");
    QTest::newRow("link in another folder") << QByteArray("elsewhere");
    QTest::newRow("loop") << QByteArray("loop");
}

void TestMlsFile::writeThroughLinks() {
    QFETCH(QByteArray, kind);
    Scratch dir;
    const QByteArray link = dir.path("link.mls");
    QByteArray target;
    if (kind == "dangling") {
        QVERIFY(symlink("target.mls", link.constData()) == 0);
        target = dir.path("target.mls");
    } else if (kind == "chain") {
        target = dir.put("end.mls", "old\r\n");
        QVERIFY(symlink("middle.mls", link.constData()) == 0);
        // The first link is relative and this one is absolute, so the chain covers both kinds of
        // target.
        QVERIFY(symlink(target.constData(), dir.path("middle.mls").constData()) == 0);
    } else if (kind == "elsewhere") {
        QVERIFY(mkdir(dir.path("sub").constData(), 0755) == 0);
        target = dir.put("sub/real.mls", "old\r\n");
        // A relative target counts from the folder of the link, not from the working directory, so
        // the writer has to resolve it there.
        QVERIFY(symlink("sub/real.mls", link.constData()) == 0);
    } else {
        // Two links that point at each other: following them reaches no file, so the writer has to
        // give up by itself.
        QVERIFY(symlink("other.mls", link.constData()) == 0);
        QVERIFY(symlink("link.mls", dir.path("other.mls").constData()) == 0);
    }
    QByteArray error;
    try {
        WriteMovieListFile(link, {"new"});
    } catch (const Exception& e) {
        error = e.what();
    }
    struct stat st;
    // This holds for every kind, the loop included: after the save the name must still be a link.
    QVERIFY(lstat(link.constData(), &st) == 0 && S_ISLNK(st.st_mode));
    if (kind == "loop") {
        QCOMPARE(error, "Cannot create file " + link + ": it is a link that never reaches a file (a loop)");
        // Nothing but the two links may be there, so the refused save left neither a list nor a
        // temporary file.
        QCOMPARE(dir.entries(), (QStringList{"link.mls", "other.mls"}));
        return;
    }
    QCOMPARE(error, QByteArray());
    QCOMPARE(contentOf(target), QByteArray("new\r\n"));
    QCOMPARE(contentOf(link), QByteArray("new\r\n"));
}

// A save killed half-way leaves its temporary file; it is hidden, ours by
// its name, and the next save of the same list removes it. Another list's,
// and a save still running (holding its lock), are left alone.
void TestMlsFile::killedSaveLeavesNothingForGood() {
    Scratch dir;
    const QByteArray name = dir.put("list.mls", "old\r\n");
    const QByteArray prefix = SaveTempPrefix(name);
    QVERIFY(prefix.startsWith('.'));
    QVERIFY(prefix != SaveTempPrefix(dir.path("other.mls")));
    // Three leftovers are laid out: one of this list, one of another list and one of this list
    // that is still locked. Only the first may be gone after the save.
    const QByteArray stale = dir.put((prefix + "AbC123").constData(), "half");
    const QByteArray others = dir.put((SaveTempPrefix(dir.path("other.mls")) + "XyZ789").constData(), "half");
    const QByteArray running = dir.put((prefix + "Run456").constData(), "half");
    // A flock lock belongs to the opened file, so it also holds against a second open in the same
    // process, and the save below sees it as taken. It must stay held until the save is done.
    const int held = ::open(running.constData(), O_RDONLY);
    QVERIFY(held >= 0 && flock(held, LOCK_EX) == 0);

    WriteMovieListFile(name, {"new"});
    ::close(held);

    QCOMPARE(contentOf(name), QByteArray("new\r\n"));
    QVERIFY(!QFile::exists(QFile::decodeName(stale)));
    QVERIFY(QFile::exists(QFile::decodeName(others)));
    QVERIFY(QFile::exists(QFile::decodeName(running)));
}

// Saving replaces the file through its folder: a folder that cannot be
// written is refused, and the message says so.
void TestMlsFile::readOnlyFolderSaysWhy() {
    if (geteuid() == 0)
        QSKIP("root writes anyway");
    Scratch dir;
    const QByteArray name = dir.put("x.mls", "old\r\n");
    // Without write permission on the folder no file can be created or renamed in it, although the
    // list itself is writable.
    QVERIFY(chmod(dir.path("").constData(), 0555) == 0);
    QByteArray error;
    try {
        WriteMovieListFile(name, {"new"});
    } catch (const Exception& e) {
        error = e.what();
    }
    // The rights come back before the checks, since the scratch folder could not delete its
    // content otherwise.
    chmod(dir.path("").constData(), 0755);
    QVERIFY2(error.startsWith("Cannot create file " + name + ": " + reasonOf(EACCES) + " (its folder cannot be written"),
             error.constData());
    QCOMPARE(contentOf(name), QByteArray("old\r\n"));
}

// A full disk and a read-only file system, each a small file system of the
// test's own (mounting one takes root): the message gives the system's
// reason, and the old list is kept whole.
void TestMlsFile::saveErrorsSayTheSystemsReason_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QByteArray>("error");
    // The two reasons show up at different steps: a full disk lets the file be created and fails
    // on writing, a read-only one already fails on creating. %1 takes the list's name, which is
    // known only once the test runs.
    QTest::newRow("no space left") << QByteArray("full") << "Cannot write file %1: " + reasonOf(ENOSPC);
    QTest::newRow("read-only file system")
        << QByteArray("read-only") << "Cannot create file %1: " + reasonOf(EROFS);
}

void TestMlsFile::saveErrorsSayTheSystemsReason() {
    QFETCH(QByteArray, kind);
    QFETCH(QByteArray, error);
    Scratch dir;
    const QByteArray mountPoint = dir.path("small disk");
    QVERIFY(mkdir(mountPoint.constData(), 0755) == 0);
    if (::mount("merlo-test", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("no small file system of the test's own: mounting one takes root");
    // Unmounts on every way out of the test, a failed check included. It is declared after dir and
    // so destroyed before it, which frees the mount point before the scratch folder is deleted.
    // MNT_DETACH lets this work even while something on it is still in use.
    struct Unmount {
        const QByteArray& at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{mountPoint};
    const QByteArray name = mountPoint + "/my list.mls";
    const QByteArray old("/m/old.mpg\r\n");
    writeTestBytes(name, old);
    Lines lines;
    if (kind == "full") {
        // With their CR LF the lines come to 96890 bytes, more than the 65536 of the small file
        // system.
        for (int i = 0; i < 2000; ++i)
            lines << "/m/a-line-long-enough-to-fill-the-disk-" + QByteArray::number(i) + ".mpg";
    } else {
        lines << "/m/new.mpg";
        // Made read-only only now, because the old list had to be written first. A remount goes by
        // the mount point and the flags, so the other arguments can be null.
        QVERIFY(::mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0);
    }
    QByteArray told;
    try {
        WriteMovieListFile(name, lines);
    } catch (const Exception& e) {
        told = e.what();
    }
    const QByteArray expected = QByteArray(error).replace("%1", name);
    // Only the beginning is compared, so the message may say more after the system's reason.
    QVERIFY2(told.startsWith(expected), told.constData());
    QCOMPARE(contentOf(name), old);
    // Hidden files are listed too, so a temporary file left by the failed save would show.
    QCOMPARE(QDir(QFile::decodeName(mountPoint)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"my list.mls"});
}

// A link is followed only where the system follows one: in a folder that
// is sticky and writable by all (/tmp), another user's link, dangling or
// not, would have the save write the saving user's own file with lines that
// user chose. Making a link another user's takes root.
void TestMlsFile::linksOfOtherUsers_data() {
    QTest::addColumn<QByteArray>("owner");    // of the link: "me" or "other"
    QTest::addColumn<QByteArray>("folder");   // where the link is: "shared" (sticky, writable by all), "plain"
    QTest::addColumn<bool>("dangling");
    QTest::addColumn<bool>("followed");
    QTest::newRow("another user's link in a shared folder") << QByteArray("other") << QByteArray("shared") << false << false;
    QTest::newRow("another user's dangling link in a shared folder")
        << QByteArray("other") << QByteArray("shared") << true << false;
    QTest::newRow("my link in a shared folder") << QByteArray("me") << QByteArray("shared") << false << true;
    // The folder is as open as the shared one but belongs to the owner of the link, and in that
    // case the link is followed.
    QTest::newRow("another user's link in a shared folder of theirs")
        << QByteArray("other") << QByteArray("theirs") << false << true;
    QTest::newRow("another user's link in a plain folder") << QByteArray("other") << QByteArray("plain") << false << true;
}

void TestMlsFile::linksOfOtherUsers() {
    QFETCH(QByteArray, owner);
    QFETCH(QByteArray, folder);
    QFETCH(bool, dangling);
    QFETCH(bool, followed);
    // Any user other than the one running the test will do, and the number needs no account behind
    // it.
    const uid_t other = geteuid() == 65534 ? 65533 : 65534;
    Scratch dir;
    const QByteArray mine = dir.path("my own");
    QVERIFY(mkdir(mine.constData(), 0700) == 0);
    const QByteArray victim = mine + "/victim.mls";
    if (!dangling)
        writeTestBytes(victim, "/m/mine.mpg\r\n");
    const QByteArray shared = dir.path("shared");
    QVERIFY(mkdir(shared.constData(), 0755) == 0);
    // The rights are set by chmod because mkdir takes the umask off the mode it is given. 01777 is
    // the sticky bit with write permission for everyone, as /tmp has; "theirs" gets it as well.
    QVERIFY(chmod(shared.constData(), folder == "plain" ? 0755 : 01777) == 0);
    const QByteArray link = shared + "/list.mls";
    QVERIFY(symlink(victim.constData(), link.constData()) == 0);
    // lchown changes the link itself; chown would follow it and give away the file behind it.
    if (owner == "other" && lchown(link.constData(), other, other) != 0)
        QSKIP("the link cannot be made another user's: that takes root");
    if (folder == "theirs" && chown(shared.constData(), other, other) != 0)
        QSKIP("the folder cannot be made another user's: that takes root");

    QByteArray told;
    try {
        WriteMovieListFile(link, {"/m/chosen-by-them.mpg"});
    } catch (const Exception& e) {
        told = e.what();
    }
    struct stat st;
    // Whether followed or refused, the link must still be there as a link.
    QVERIFY(lstat(link.constData(), &st) == 0 && S_ISLNK(st.st_mode));
    if (followed) {
        QCOMPARE(told, QByteArray());
        QCOMPARE(contentOf(victim), QByteArray("/m/chosen-by-them.mpg\r\n"));
        return;
    }
    QCOMPARE(told, "Cannot create file " + link
                 + ": it is another user's link in a folder that everyone may write to, and such a link is not followed");
    // For a dangling link the marker text shows that the refused save did not create the target.
    QCOMPARE(contentOf(victim), dangling ? QByteArray("<unreadable>") : QByteArray("/m/mine.mpg\r\n"));
    // Lists the folder behind the link as well, where a temporary file could have been left.
    QCOMPARE(QDir(QFile::decodeName(mine)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             dangling ? QStringList() : QStringList{"victim.mls"});
}

QTEST_GUILESS_MAIN(TestMlsFile)
#include "test_mlsfile.moc"
