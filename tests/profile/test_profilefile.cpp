// Reading and writing private-profile files: the rules of the ".str" and
// ".ini" files, and files that are broken in every way we could think of.
#include "platform/profilefile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// Writes profile files into a temporary folder and checks what the profile functions return for
// them and, after a write, the exact bytes left on disk. In the table tests a _data function fills
// the rows, and the function of the same name runs once per row: it prepares the file, makes the
// call and compares. The folder lasts for the whole run, so each test keeps to file names of its
// own. The final tests turn to random bytes, lines of a megabyte and a section of ten thousand
// keys, which is edited in memory through ProfileDocument and then saved.
class TestProfileFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Gives the name as encoded bytes, the form in which the profile functions take it.
    QByteArray path(const char* name) const { return QFile::encodeName(dir_.filePath(QString::fromLatin1(name))); }
    // Opening for writing empties a file left by an earlier row. Text mode is not used, so CR, LF
    // and zero bytes reach the disk as given. The file is closed on return, before the caller
    // reads it.
    QByteArray writeFile(const char* name, const QByteArray& bytes) const
    {
        QFile f(QFile::decodeName(path(name)));
        // A fixture that is not written in full ends the run, as the comparisons after it would
        // mean nothing.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write fixture %s", name);
        return path(name);
    }
    // Returns a marker instead of nothing on failure, so that an unreadable file cannot pass for
    // an empty one.
    static QByteArray readAll(const QByteArray& file)
    {
        QFile f(QFile::decodeName(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

private slots:
    // Qt Test finds the table of a test by name, so a test and its _data slot have to be renamed
    // together.
    void readString_data();
    void readString();
    void keyNames_data();
    void keyNames();
    void keyNameBuffer_data();
    void keyNameBuffer();
    void missingOrUnreadableFileReadsEmpty();
    void write_data();
    void write();
    void writtenValuesReadBack_data();
    void writtenValuesReadBack();
    void rejectedWritesChangeNothing_data();
    void rejectedWritesChangeNothing();
    void failedWritesReportFailure();
    void eraseSection();
    void brokenFiles();
    void largeSection();
};

void TestProfileFile::readString_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("expected");   // "<absent>" for the fallback

    // Longer than the 1023 bytes that a read returns at most.
    const QByteArray longValue(2000, 'a');
    QTest::newRow("plain") << QByteArray("[Options]\nKey=value\n") << QByteArray("Options") << QByteArray("Key") << QByteArray("value");
    QTest::newRow("section in other case") << QByteArray("[OPTIONS]\nKey=v\n") << QByteArray("options") << QByteArray("Key") << QByteArray("v");
    QTest::newRow("key in other case") << QByteArray("[s]\nBreakOnError=1\n") << QByteArray("s") << QByteArray("BREAKONERROR") << QByteArray("1");
    // Blanks and tabs go at both ends of the key and of the value; the blank inside "a b" stays.
    QTest::newRow("blanks trimmed") << QByteArray("[s]\n  k \t=   a b  \t\n") << QByteArray("s") << QByteArray("k") << QByteArray("a b");
    QTest::newRow("asked names trimmed") << QByteArray("[s]\nk=v\n") << QByteArray(" s ") << QByteArray(" k ") << QByteArray("v");
    // The blanks inside the brackets are trimmed, and the text after the closing bracket is
    // ignored.
    QTest::newRow("header with blanks") << QByteArray("  [ Fatal Errors ] trailing\n0=x\n") << QByteArray("fatal errors") << QByteArray("0") << QByteArray("x");
    QTest::newRow("rest after first =") << QByteArray("[s]\nk=a=b\n") << QByteArray("s") << QByteArray("k") << QByteArray("a=b");
    QTest::newRow("double quotes") << QByteArray("[s]\nk=\" x y \"\n") << QByteArray("s") << QByteArray("k") << QByteArray(" x y ");
    QTest::newRow("single quotes") << QByteArray("[s]\nk='x'\n") << QByteArray("s") << QByteArray("k") << QByteArray("x");
    // Only the outer pair comes off: two quotes at each end leave one at each end.
    QTest::newRow("one pair only") << QByteArray("[s]\nk=\"\"x\"\"\n") << QByteArray("s") << QByteArray("k") << QByteArray("\"x\"");
    QTest::newRow("mismatched quotes kept") << QByteArray("[s]\nk=\"x'\n") << QByteArray("s") << QByteArray("k") << QByteArray("\"x'");
    QTest::newRow("opening quote only") << QByteArray("[s]\nk=\"x\n") << QByteArray("s") << QByteArray("k") << QByteArray("\"x");
    // One character cannot be both the opening and the closing quote, so a pair needs a value of
    // at least two bytes.
    QTest::newRow("lone quote") << QByteArray("[s]\nk=\"\n") << QByteArray("s") << QByteArray("k") << QByteArray("\"");
    QTest::newRow("empty quotes") << QByteArray("[s]\nk=''\n") << QByteArray("s") << QByteArray("k") << QByteArray("");
    QTest::newRow("format kept as is") << QByteArray("[s]\nk=Can not &find \"%s\" 100%%\n") << QByteArray("s") << QByteArray("k") << QByteArray("Can not &find \"%s\" 100%%");
    QTest::newRow("1023 characters") << QByteArray("[s]\nk=" + longValue + "\n") << QByteArray("s") << QByteArray("k") << QByteArray(1023, 'a');
    // If the cut came first, the closing quote would be lost, no pair would be left to take off,
    // and the result would begin with a quote.
    QTest::newRow("quotes off before the cut") << QByteArray("[s]\nk=\"" + longValue + "\"\n") << QByteArray("s") << QByteArray("k") << QByteArray(1023, 'a');
    // A key with an empty value is there, so the read gives "" and not the fallback.
    QTest::newRow("empty value") << QByteArray("[s]\nk=\n") << QByteArray("s") << QByteArray("k") << QByteArray("");
    QTest::newRow("first key wins") << QByteArray("[s]\nk=1\nK=2\n") << QByteArray("s") << QByteArray("k") << QByteArray("1");
    QTest::newRow("first section wins") << QByteArray("[s]\nk=1\n[S]\nk=2\n") << QByteArray("s") << QByteArray("k") << QByteArray("1");
    // The search ends at the first section that matches. A key that stands only in the second one
    // is not found, even though the first one lacks it.
    QTest::newRow("duplicate section hidden") << QByteArray("[s]\nk=1\n[S]\nj=2\n") << QByteArray("s") << QByteArray("j") << QByteArray("<absent>");
    QTest::newRow("comment") << QByteArray("[s]\n;k=v\n") << QByteArray("s") << QByteArray("k") << QByteArray("<absent>");
    // Asks for ";k" itself, to show that the line is not taken for a key with that name.
    QTest::newRow("comment after blanks") << QByteArray("[s]\n  ;k=v\n") << QByteArray("s") << QByteArray(";k") << QByteArray("<absent>");
    QTest::newRow("line without =") << QByteArray("[s]\njust words\n") << QByteArray("s") << QByteArray("just words") << QByteArray("<absent>");
    QTest::newRow("key before any section") << QByteArray("k=v\n[s]\n") << QByteArray("s") << QByteArray("k") << QByteArray("<absent>");
    QTest::newRow("empty key name") << QByteArray("[s]\n=v\n") << QByteArray("s") << QByteArray("") << QByteArray("<absent>");
    // "[t" does not end section s, so the key after it still belongs to s.
    QTest::newRow("unclosed header is garbage") << QByteArray("[s]\n[t\nk=v\n") << QByteArray("s") << QByteArray("k") << QByteArray("v");
    QTest::newRow("no final line end") << QByteArray("[s]\nk=v") << QByteArray("s") << QByteArray("k") << QByteArray("v");
    QTest::newRow("CR LF") << QByteArray("[s]\r\nk=v\r\n") << QByteArray("s") << QByteArray("k") << QByteArray("v");
    QTest::newRow("CR only") << QByteArray("[s]\rk=v\rj=w") << QByteArray("s") << QByteArray("j") << QByteArray("w");
    // The length is given because the constructor would otherwise stop at the zero byte: 8 bytes
    // up to "ab", the zero, "cd" with its line end, and 4 for the last line make 16.
    QTest::newRow("zero byte ends the line") << QByteArray("[s]\nk=ab\0cd\nj=e\n", 16) << QByteArray("s") << QByteArray("k") << QByteArray("ab");
    // What follows the zero is dropped only up to the line end; the next line reads as usual.
    QTest::newRow("after a zero byte") << QByteArray("[s]\nk=ab\0cd\nj=e\n", 16) << QByteArray("s") << QByteArray("j") << QByteArray("e");
    // The mark has to be skipped, or the first line would not begin with a bracket and section s
    // would be lost.
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF[s]\nk=v\n") << QByteArray("s") << QByteArray("k") << QByteArray("v");
    // 0xFF never occurs in UTF-8, so this value would not survive a conversion to text and back.
    QTest::newRow("bytes kept") << QByteArray("[s]\nk=\xC3\xA9\xFF\n") << QByteArray("s") << QByteArray("k") << QByteArray("\xC3\xA9\xFF");
    QTest::newRow("missing section") << QByteArray("[s]\nk=v\n") << QByteArray("t") << QByteArray("k") << QByteArray("<absent>");
    QTest::newRow("empty file") << QByteArray() << QByteArray("s") << QByteArray("k") << QByteArray("<absent>");
}

void TestProfileFile::readString()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, expected);
    const QByteArray p = writeFile("read.ini", file);
    // The fallback is a text that no row has as a value, which keeps a missing key apart from an
    // empty one.
    QCOMPARE(ReadProfileString(p, section, key, "<absent>"), expected);
}

void TestProfileFile::keyNames_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<QByteArray>>("expected");
    QTest::newRow("file order, as written")
        << QByteArray("[s]\nZeta=1\nalpha=2\n  Mid dle = 3\n") << QList<QByteArray>{"Zeta", "alpha", "Mid dle"};
    // "B" repeats "b" in another case, so it adds nothing: the first spelling stays, at its first
    // place.
    QTest::newRow("duplicates once, first spelling")
        << QByteArray("[s]\nb=1\na=2\nB=3\n") << QList<QByteArray>{"b", "a"};
    // "junk" and "[broken" have no "=" and name no key, and the unclosed header does not end the
    // section, so "1" is still listed.
    QTest::newRow("comments and garbage left out")
        << QByteArray("[s]\n;c=1\njunk\n\n0=x\n[broken\n1=\n") << QList<QByteArray>{"0", "1"};
    QTest::newRow("empty values count as keys") << QByteArray("[s]\n0=\n2=x\n") << QList<QByteArray>{"0", "2"};
    QTest::newRow("first of duplicate sections")
        << QByteArray("[s]\na=1\n[t]\nx=1\n[S]\nb=2\n") << QList<QByteArray>{"a"};
    QTest::newRow("no section") << QByteArray("[t]\na=1\n") << QList<QByteArray>{};
}

void TestProfileFile::keyNames()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<QByteArray>, expected);
    QCOMPARE(ReadProfileKeyNames(writeFile("keys.ini", file), "s"), expected);
}

void TestProfileFile::keyNameBuffer_data()
{
    QTest::addColumn<QList<QByteArray>>("names");
    // How many names come back, counted from the front of the list.
    QTest::addColumn<int>("returned");
    // Every name takes its length and a zero; one more zero ends the list.
    QList<QByteArray> eight;
    // "key" and five digits make 8 bytes, so each name takes 9 with its zero.
    for (int i = 0; i < 1000; ++i)
        eight.append("key" + QByteArray::number(i).rightJustified(5, '0'));
    // 910 names take 8190 bytes, and the closing zero makes 8191. One more name would need 8200,
    // past the limit of 8192.
    QTest::newRow("names of 8 bytes: 910 fit") << eight << 910;
    // 8190 bytes, the zero of the name and the closing zero make exactly 8192. The next row needs
    // 8193 and gets nothing, not a shortened name.
    QTest::newRow("one name filling the buffer") << QList<QByteArray>{QByteArray(8190, 'n')} << 1;
    QTest::newRow("one name a byte too long") << QList<QByteArray>{QByteArray(8191, 'n')} << 0;
    // The first name takes 8001 bytes, and the second would bring the total to 8202. The list ends
    // there, although "x" with its 2 bytes would still have fitted.
    QTest::newRow("a short name after a long one is not returned")
        << QList<QByteArray>{QByteArray(8000, 'n'), QByteArray(200, 'm'), QByteArray("x")} << 1;
}

void TestProfileFile::keyNameBuffer()
{
    QFETCH(QList<QByteArray>, names);
    QFETCH(int, returned);
    QByteArray file = "[s]\n";
    for (const QByteArray& n : names)
        file += n + "=v\n";
    const QByteArray p = writeFile("buffer.ini", file);
    // The names are cut at the end only: what comes back is an unbroken run from the first name
    // on.
    QCOMPARE(ReadProfileKeyNames(p, "s"), names.mid(0, returned));
    // Reading one key does not go through that buffer.
    QCOMPARE(ReadProfileString(p, "s", names.last()), QByteArray("v"));
}

// A missing file, a folder, an empty file name and a link to nowhere all read like a file without
// the key: the default comes back.
void TestProfileFile::missingOrUnreadableFileReadsEmpty()
{
    QCOMPARE(ReadProfileString(path("missing.ini"), "s", "k", "d"), QByteArray("d"));
    QVERIFY(ReadProfileKeyNames(path("missing.ini"), "s").isEmpty());
    QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("folder.ini")));
    QCOMPARE(ReadProfileString(path("folder.ini"), "s", "k", "d"), QByteArray("d"));
    QCOMPARE(ReadProfileString(QByteArray(), "s", "k", "d"), QByteArray("d"));
    QVERIFY(QFile::link(dir_.filePath(QStringLiteral("nowhere")), dir_.filePath(QStringLiteral("dangling.ini"))));
    QCOMPARE(ReadProfileString(path("dangling.ini"), "s", "k", "d"), QByteArray("d"));
}

void TestProfileFile::write_data()
{
    QTest::addColumn<QByteArray>("before");   // "<none>": no file
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("new file") << QByteArray("<none>") << QByteArray("s") << QByteArray("k") << QByteArray("v")
                              << QByteArray("[s]\nk=v\n");
    // The new line goes right after x=1 and before the blank line, so the gap between the two
    // sections stays where it was.
    QTest::newRow("new key after the section's last entry")
        << QByteArray("; note\n[a]\nx=1\n\n[b]\ny=2\n") << QByteArray("a") << QByteArray("z") << QByteArray("3")
        << QByteArray("; note\n[a]\nx=1\nz=3\n\n[b]\ny=2\n");
    // Only the bytes of the value change. The key is found without regard to case, but its
    // spelling, the indent and the blanks around "=" stay as they were.
    QTest::newRow("value replaced, key spelling and spacing kept")
        << QByteArray("[A]\n  Key = old\nother=1\n") << QByteArray("a") << QByteArray("KEY") << QByteArray("new")
        << QByteArray("[A]\n  Key = new\nother=1\n");
    // Reading takes the first of two equal keys, so this is the one to change; a change to the
    // second would never be read back.
    QTest::newRow("first duplicate replaced")
        << QByteArray("[a]\nk=1\nk=2\n") << QByteArray("a") << QByteArray("k") << QByteArray("3")
        << QByteArray("[a]\nk=3\nk=2\n");
    // The added line takes over the line end that the file uses.
    QTest::newRow("CR LF kept") << QByteArray("[a]\r\nx=1\r\n") << QByteArray("a") << QByteArray("y") << QByteArray("2")
                                << QByteArray("[a]\r\nx=1\r\ny=2\r\n");
    // The last line gets its missing line end first, or the result would be "x=1y=2".
    QTest::newRow("no final line end") << QByteArray("[a]\nx=1") << QByteArray("a") << QByteArray("y") << QByteArray("2")
                                       << QByteArray("[a]\nx=1\ny=2\n");
    QTest::newRow("new section at the end")
        << QByteArray("[a]\nx=1\n") << QByteArray("b") << QByteArray("k") << QByteArray("v")
        << QByteArray("[a]\nx=1\n\n[b]\nk=v\n");
    // The old value reaches to the line end, so the zero byte and the z after it go with it, while
    // the garbage line and the comment stay byte for byte. The length of 21 is given because of
    // the zero byte.
    QTest::newRow("garbage and zero bytes around kept")
        << QByteArray("\x01\xFF junk\n[a]\nx=1\0z\n;c\n", 21) << QByteArray("a") << QByteArray("x") << QByteArray("2")
        << QByteArray("\x01\xFF junk\n[a]\nx=2\n;c\n");
    // Reading trims the blanks around a value, so a value that begins or ends with one is written
    // in quotes, which reading takes off again.
    QTest::newRow("blanks kept by quotes") << QByteArray("<none>") << QByteArray("s") << QByteArray("k")
                                           << QByteArray(" v ") << QByteArray("[s]\nk=\" v \"\n");
    // Without the added pair, reading would take the value's own quotes off and return a bare v.
    QTest::newRow("enclosing quotes kept by quotes") << QByteArray("<none>") << QByteArray("s") << QByteArray("k")
                                                     << QByteArray("'v'") << QByteArray("[s]\nk=\"'v'\"\n");
    QTest::newRow("empty value") << QByteArray("[s]\nk=v\n") << QByteArray("s") << QByteArray("k") << QByteArray()
                                 << QByteArray("[s]\nk=\n");
}

void TestProfileFile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, after);
    QFile::remove(QFile::decodeName(path("write.ini")));
    const QByteArray p = before == "<none>" ? path("write.ini") : writeFile("write.ini", before);
    QVERIFY(WriteProfileString(p, section, key, value));
    QCOMPARE(readAll(p), after);
    // Besides the exact bytes, the value has to come back as given, which covers the quotes that
    // the writer added.
    QCOMPARE(ReadProfileString(p, section, key, "<absent>"), value);
}

void TestProfileFile::writtenValuesReadBack_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("plain") << QByteArray("Video CD Player");
    QTest::newRow("blanks") << QByteArray("  two  ");
    QTest::newRow("tab") << QByteArray("\tx");
    QTest::newRow("double quoted") << QByteArray("\"x\"");
    QTest::newRow("single quoted") << QByteArray("'x'");
    // Two different quotes are no pair, so reading leaves them alone.
    QTest::newRow("a quote each end, different") << QByteArray("\"x'");
    QTest::newRow("lone quote") << QByteArray("\"");
    // Only the first "=" of a line splits it, and a semicolon or bracket has a meaning only where
    // the line begins, so this value needs no quotes.
    QTest::newRow("equals and brackets") << QByteArray("a=[b];c");
    QTest::newRow("format") << QByteArray("Can not find/play file \"%s\"");
    QTest::newRow("UTF-8") << QByteArray("\xD0\x9F\xD1\x83\xD1\x81\xD0\xBA");
}

void TestProfileFile::writtenValuesReadBack()
{
    QFETCH(QByteArray, value);
    // The file is not removed between rows: the first row creates it and the later ones replace
    // the value of the row before.
    const QByteArray p = path("back.ini");
    QVERIFY(WriteProfileString(p, "Section", "Key", value));
    // Asks in lower case for names written with capitals.
    QCOMPARE(ReadProfileString(p, "section", "key"), value);
}

void TestProfileFile::rejectedWritesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    // Written as it is, this value would put a section header and a key of its own into the file.
    QTest::newRow("line break in value") << QByteArray("s") << QByteArray("k") << QByteArray("a\n[evil]\nx=1");
    QTest::newRow("CR in value") << QByteArray("s") << QByteArray("k") << QByteArray("a\rb");
    QTest::newRow("zero in value") << QByteArray("s") << QByteArray("k") << QByteArray("a\0b", 3);
    // Reading splits at the first "=", so this line would come back as key k with the value "x=v".
    QTest::newRow("= in key") << QByteArray("s") << QByteArray("k=x") << QByteArray("v");
    // The line would begin with a bracket and be read as the header of section t.
    QTest::newRow("key like a header") << QByteArray("s") << QByteArray("[t]") << QByteArray("v");
    QTest::newRow("key like a comment") << QByteArray("s") << QByteArray(";k") << QByteArray("v");
    // Names are trimmed, and nothing is left of this one.
    QTest::newRow("empty key") << QByteArray("s") << QByteArray("  ") << QByteArray("v");
    // The header would end at the first bracket and name section s instead.
    QTest::newRow("] in section") << QByteArray("s]x") << QByteArray("k") << QByteArray("v");
    QTest::newRow("line break in section") << QByteArray("s\nt") << QByteArray("k") << QByteArray("v");
    QTest::newRow("empty section") << QByteArray("") << QByteArray("k") << QByteArray("v");
}

void TestProfileFile::rejectedWritesChangeNothing()
{
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    // The file already holds s and k, so the rows that use these names would show a write that
    // went through as a changed value.
    const QByteArray before = "[s]\nk=old\n";
    const QByteArray p = writeFile("reject.ini", before);
    QVERIFY(!WriteProfileString(p, section, key, value));
    QCOMPARE(readAll(p), before);
}

void TestProfileFile::failedWritesReportFailure()
{
    // A write creates a missing file but not the folders on the way to it.
    QVERIFY(!WriteProfileString(path("no/such/folder/x.ini"), "s", "k", "v"));
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("adir.ini")));
    QVERIFY(!WriteProfileString(path("adir.ini"), "s", "k", "v"));
    QVERIFY(!EraseProfileSection(path("adir.ini"), "s"));
    // A save that puts a new file in the place of the old one must not do so to a folder.
    QVERIFY(QFileInfo(QFile::decodeName(path("adir.ini"))).isDir());
    QVERIFY(!WriteProfileString(QByteArray(), "s", "k", "v"));
    // Saving is atomic: no temporary file is left behind beside a good one.
    const QByteArray good = writeFile("good.ini", "[s]\nk=v\n");
    QVERIFY(WriteProfileString(good, "s", "k", "w"));
    // The pattern also matches names with something after "good.ini", as a temporary file beside
    // it would have.
    QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("good.ini*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("good.ini")});
}

void TestProfileFile::eraseSection()
{
    const QByteArray p = writeFile("erase.ini", "; head\n[a]\nx=1\n\n[B]\ny=2\n[c]\nz=3\n[b]\nw=4\n");
    // Erasing takes out [B] and the later [b] alike. If only the first went, the second, hidden
    // from reading until then, would come to light with its old keys.
    QVERIFY(EraseProfileSection(p, "b"));
    // The blank line after x=1 belongs to section a, so it stays.
    QCOMPARE(readAll(p), QByteArray("; head\n[a]\nx=1\n\n[c]\nz=3\n"));
    // A section that is not there counts as erased, and so does one in a file that does not exist,
    // as the last check shows.
    QVERIFY(EraseProfileSection(p, "missing"));
    QCOMPARE(readAll(p), QByteArray("; head\n[a]\nx=1\n\n[c]\nz=3\n"));
    QVERIFY(EraseProfileSection(path("never.ini"), "a"));
}

void TestProfileFile::brokenFiles()
{
    // Binary garbage, then a valid section: nothing crashes, the section reads.
    QRandomGenerator rng(20240611);
    // The generator has a fixed seed, so each run gets the same bytes and a failure can be
    // repeated.
    QByteArray garbage(256 * 1024, '\0');
    for (char& c : garbage)
        c = char(rng.bounded(256));
    // The line end in front closes whatever line the garbage stops in. The first section of a name
    // wins, so the name has to be one that the random bytes do not contain by chance.
    QByteArray p = writeFile("garbage.ini", garbage + "\n[zz9 tail]\nkey=value\n");
    QCOMPARE(ReadProfileString(p, "zz9 tail", "key"), QByteArray("value"));
    // The result is not compared, as the garbage decides what is in it; the call only has to
    // return.
    ReadProfileKeyNames(p, "s");
    QVERIFY(WriteProfileString(p, "zz9 tail", "key", "other"));
    QCOMPARE(ReadProfileString(p, "zz9 tail", "key"), QByteArray("other"));
    // The write changed one value at the end and kept the garbage before it byte for byte, zero
    // bytes and stray CRs included.
    QVERIFY(readAll(p).startsWith(garbage));

    // A 1 MB line as a value, as a garbage line and as a header.
    const QByteArray mb(1024 * 1024, 'x');
    p = writeFile("long.ini", "[s]\nlong=" + mb + "\n" + mb + "\n[" + mb + "]\nk=1\n[s2]\nk=v");
    // The limit of 1023 holds for the value returned. A section name of a megabyte is still
    // compared in full, as the next check shows.
    QCOMPARE(ReadProfileString(p, "s", "long").size(), 1023);
    QCOMPARE(ReadProfileString(p, mb, "k"), QByteArray("1"));
    QCOMPARE(ReadProfileString(p, "s2", "k"), QByteArray("v"));
    // The megabyte line without "=" adds no key, and the keys after the long header belong to
    // other sections.
    QCOMPARE(ReadProfileKeyNames(p, "s"), QList<QByteArray>{"long"});
}

void TestProfileFile::largeSection()
{
    QByteArray file = "[big]\n";
    for (int i = 0; i < 10000; ++i)
        file += QByteArray::number(i) + "=line " + QByteArray::number(i) + "\n";
    const QByteArray p = writeFile("big.ini", file);
    // The file is read once and the lookups work on the document in memory, while
    // ReadProfileString is given a file name each time.
    const ProfileDocument doc = ProfileDocument::read(p);
    QCOMPARE(doc.readString("big", "9999"), QByteArray("line 9999"));
    const QList<QByteArray> names = doc.readKeyNames("big");
    // The key list has its size limit here too. Counted as in keyNameBuffer_data, the names 0 to
    // 999 take 3890 bytes and those of four digits 5 each, which leaves room for 1860 names.
    QVERIFY(names.size() < 10000);
    QCOMPARE(names.first(), QByteArray("0"));

    // doc is const, so the edits go to a copy. Nothing reaches the file before save().
    ProfileDocument edit = doc;
    for (int i = 0; i < 10000; ++i)
        QVERIFY(edit.writeString("big", QByteArray::number(i), "new " + QByteArray::number(i)));
    // The keys 0 to 9999 were replaced in place; this one is new and has to be added to the
    // section.
    QVERIFY(edit.writeString("big", "10000", "added"));
    QVERIFY(edit.save(p));
    // Reads the file again, so the checks below see what was saved and not what edit holds in
    // memory.
    const ProfileDocument back = ProfileDocument::read(p);
    QCOMPARE(back.readString("big", "0"), QByteArray("new 0"));
    QCOMPARE(back.readString("big", "9999"), QByteArray("new 9999"));
    QCOMPARE(back.readString("big", "10000"), QByteArray("added"));
}

// No test here needs a window, so this main creates only a QCoreApplication and runs without a
// display.
QTEST_GUILESS_MAIN(TestProfileFile)
#include "test_profilefile.moc"
