// The options file and the driver installer.
#include "platform/application.h"
#include "platform/options.h"
#include "platform/commandline.h"

#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

// The cases share one temporary folder and one options file in it. Those that read the file write
// or remove it first, so none depends on what an earlier one left there. The options file name,
// the executable's name, PATH and the current folder belong to the whole process: a case that
// changes one of them sets it back before it ends, or the following cases would look in the wrong
// place.
class TestOptions : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Kept as the encoded bytes that SetOptionsFileName takes; decode it before giving it to QFile
    // or QDir.
    QByteArray ini_;

    void writeIni(const QByteArray& bytes)
    {
        writeTestFile(ini_, bytes);
    }
    // Writes an executable shell script into the shared folder and returns its encoded path. The
    // same name overwrites the earlier script.
    QByteArray writeScript(const char* name, const QByteArray& body)
    {
        const QString path = dir_.filePath(QString::fromLatin1(name));
        QFile f(path);
        // QVERIFY cannot be used in a function that returns a value, so a failure here ends the
        // whole run.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write("#!/bin/sh\n" + body) < 0)
            qFatal("cannot write a script");
        // Must be closed before anyone starts it: Linux refuses to execute a file that is still
        // open for writing.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return QFile::encodeName(path);
    }
    // The started program runs on its own: wait a bounded time for its mark.
    static bool appears(const QString& path)
    {
        QElapsedTimer t;
        t.start();
        // True means only that the file exists. A shell creates the target of a redirection before
        // the command writes to it, so callers that want the contents have to wait for those as
        // well.
        while (t.elapsed() < 10000) {
            if (QFileInfo::exists(path))
                return true;
            QThread::msleep(20);
        }
        return false;
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void optionsFileBesideExecutable();
    void parseInteger_data();
    void parseInteger();
    void breakOnError_data();
    void breakOnError();
    void everyReadOpensTheFileAnew();
    void videoCD();
    void splitCommandLine_data();
    void splitCommandLine();
    void findProgram();
    void pathSearch_data();
    void pathSearch();
    void installerNotStarted_data();
    void installerNotStarted();
    void installerScriptRuns();
    void noShellInterpretation();
    void bareNameBesideTheExecutable();
};

void TestOptions::initTestCase()
{
    ini_ = QFile::encodeName(dir_.filePath(QStringLiteral("merlodisc.ini")));
    // From here on the name set here holds, and the executable's name no longer decides where the
    // options are read.
    SetOptionsFileName(ini_);
}

void TestOptions::cleanupTestCase()
{
    SetOptionsFileName(QByteArray());
    Application::setExeName(QByteArray());
}

// With no name set, the options file is the executable's path with its extension replaced by .ini,
// or with .ini added if it has none. player.bin becomes player.ini, and the dot in the folder
// merlo.d is left alone.
void TestOptions::optionsFileBesideExecutable()
{
    SetOptionsFileName(QByteArray());
    Application::setExeName("/opt/merlo/merlodisc");
    QCOMPARE(OptionsFileName(), QByteArray("/opt/merlo/merlodisc.ini"));
    Application::setExeName("/opt/merlo.d/player.bin");
    QCOMPARE(OptionsFileName(), QByteArray("/opt/merlo.d/player.ini"));
    Application::setExeName(QByteArray());
    SetOptionsFileName(ini_);
    QCOMPARE(OptionsFileName(), ini_);
}

void TestOptions::parseInteger_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");   // fallback is 42
    QTest::newRow("decimal") << QByteArray("1") << 1;
    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("negative") << QByteArray("-1") << -1;
    QTest::newRow("plus") << QByteArray("+5") << 5;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << 16;
    QTest::newRow("hexadecimal capitals") << QByteArray("0XfF") << 255;
    // Hexadecimal covers all 32 bits and is taken as a signed number, so the highest value is -1.
    QTest::newRow("eight hex digits wrap") << QByteArray("0xFFFFFFFF") << -1;
    // The value counts and not the number of digits: nine digits are fine here, while the nine of
    // the next row need 33 bits and give the fallback.
    QTest::newRow("leading zeros in hex") << QByteArray("0x000000010") << 16;
    QTest::newRow("hex too large") << QByteArray("0x100000000") << 42;
    QTest::newRow("0x alone") << QByteArray("0x") << 42;
    QTest::newRow("bad hex digit") << QByteArray("0x1G") << 42;
    QTest::newRow("signed hex") << QByteArray("-0x10") << 42;
    QTest::newRow("dollar hex") << QByteArray("$10") << 42;
    QTest::newRow("word") << QByteArray("yes") << 42;
    QTest::newRow("empty") << QByteArray("") << 42;
    QTest::newRow("sign only") << QByteArray("-") << 42;
    QTest::newRow("inner blank") << QByteArray("1 2") << 42;
    QTest::newRow("fraction") << QByteArray("1.0") << 42;
    QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
    // Written as a long long because 2147483648 has to exist before the minus applies, and it does
    // not fit an int.
    QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483648LL);
    // Unlike hexadecimal, a decimal number never wraps: one above the largest int gives the
    // fallback.
    QTest::newRow("overflow") << QByteArray("2147483648") << 42;
    // Far longer than the widest integer type, so an overflow on the way must not end in a number
    // that looks valid.
    QTest::newRow("long digits") << QByteArray(500, '9') << 42;
}

void TestOptions::parseInteger()
{
    QFETCH(QByteArray, text);
    QFETCH(int, value);
    // No row expects 42 as a parsed number, so a result of 42 means that the text was refused.
    QCOMPARE(ParseOptionInteger(text, 42), value);
}

void TestOptions::breakOnError_data()
{
    QTest::addColumn<QByteArray>("file");   // "<none>": no options file
    QTest::addColumn<bool>("on");
    QTest::newRow("1") << QByteArray("[Options]\nBreakOnError=1\n") << true;
    QTest::newRow("0x10") << QByteArray("[Options]\nBreakOnError=0x10\n") << true;
    // Every number other than zero switches it on, negative ones too.
    QTest::newRow("-1") << QByteArray("[Options]\nBreakOnError=-1\n") << true;
    // Section and key are found in any case, and the blanks around the equals sign and the quotes
    // are not part of the value.
    QTest::newRow("quoted, other case") << QByteArray("[options]\nbreakonerror = \"1\"\n") << true;
    QTest::newRow("0") << QByteArray("[Options]\nBreakOnError=0\n") << false;
    // Not a number, so it counts as off, just like a missing key.
    QTest::newRow("yes") << QByteArray("[Options]\nBreakOnError=yes\n") << false;
    QTest::newRow("empty") << QByteArray("[Options]\nBreakOnError=\n") << false;
    QTest::newRow("absent key") << QByteArray("[Options]\nVideoCDAuto=1\n") << false;
    QTest::newRow("other section") << QByteArray("[AMovie Setup]\nBreakOnError=1\n") << false;
    QTest::newRow("commented out") << QByteArray("[Options]\n;BreakOnError=1\n") << false;
    // The length is given because the text holds zero bytes: without it the array would end after
    // the first byte, and the broken section line would never be tested.
    QTest::newRow("binary garbage") << QByteArray("\xFF\x00[Options\nBreakOnError\x00=1\n", 27) << false;
    QTest::newRow("no file") << QByteArray("<none>") << false;
}

void TestOptions::breakOnError()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, on);
    // Otherwise the row without a file would read the one the row before it wrote.
    QFile::remove(QFile::decodeName(ini_));
    if (file != "<none>")
        writeIni(file);
    QCOMPARE(ReadBreakOnError(), on);
}

void TestOptions::everyReadOpensTheFileAnew()
{
    writeIni("[Options]\nBreakOnError=1\n");
    QVERIFY(ReadBreakOnError());
    // Only the file changes between the two reads, with no call to reload it, so a value kept in
    // memory would show here.
    writeIni("[Options]\nBreakOnError=0\n");
    QVERIFY(!ReadBreakOnError());
    QVERIFY(QDir().mkpath(QFile::decodeName(ini_) + QStringLiteral(".d")));
    SetOptionsFileName(ini_ + ".d");   // a folder in its place reads as no file
    QVERIFY(!ReadBreakOnError());
    QVERIFY(!RunDriverInstaller());
    SetOptionsFileName(ini_);
}

void TestOptions::videoCD()
{
    // The quotes and the blanks around them are dropped from the list's name, and the switch
    // accepts hexadecimal like the other numbers.
    writeIni("[Options]\nVideoCDList=  'MPEGAV/list.mls'  \nVideoCDAuto=0x1\n");
    QCOMPARE(ReadVideoCDList(), QByteArray("MPEGAV/list.mls"));
    QVERIFY(VideoCDAutoEnabled(true));
    // Both the argument and the option have to say yes: false wins over VideoCDAuto=0x1, and
    // below, "on" is no number and so true is not enough either.
    QVERIFY(!VideoCDAutoEnabled(false));
    writeIni("[Options]\nVideoCDAuto=on\n");
    QVERIFY(!VideoCDAutoEnabled(true));
    QCOMPARE(ReadVideoCDList(), QByteArray());
    QFile::remove(QFile::decodeName(ini_));
    QVERIFY(!VideoCDAutoEnabled(true));
}

void TestOptions::splitCommandLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<QByteArray>>("words");
    // Runs of blanks and tabs separate words, and those at either end add no empty ones.
    QTest::newRow("words") << QByteArray("  setup  -q\t--all ") << true << QList<QByteArray>{"setup", "-q", "--all"};
    QTest::newRow("single quotes") << QByteArray("touch '/tmp/x; echo pwned'") << true
                                   << QList<QByteArray>{"touch", "/tmp/x; echo pwned"};
    QTest::newRow("double quotes") << QByteArray("a \"b c\" d") << true << QList<QByteArray>{"a", "b c", "d"};
    // Inside double quotes a backslash escapes only a quote or another backslash. The \n stays as
    // two characters, and $HOME is not replaced.
    QTest::newRow("escapes in double quotes") << QByteArray("\"a\\\"b\\\\c\\n$HOME\"") << true
                                              << QList<QByteArray>{"a\"b\\c\\n$HOME"};
    // Outside quotes a backslash makes the next character part of the word, be it a blank or a
    // quote.
    QTest::newRow("backslash outside quotes") << QByteArray("a\\ b c\\'d") << true << QList<QByteArray>{"a b", "c'd"};
    QTest::newRow("quotes join a word") << QByteArray("x'y'\"z\"w") << true << QList<QByteArray>{"xyzw"};
    // Quotes make a word even with nothing between them, whereas the line of mere blanks in the
    // last row has no words and is still valid.
    QTest::newRow("empty quoted word") << QByteArray("a '' \"\"") << true << QList<QByteArray>{"a", "", ""};
    QTest::newRow("metacharacters literal") << QByteArray("a;b | c > d $(e) `f` * ~ &") << true
                                            << QList<QByteArray>{"a;b", "|", "c", ">", "d", "$(e)", "`f`", "*", "~", "&"};
    QTest::newRow("trailing backslash kept") << QByteArray("a\\") << true << QList<QByteArray>{"a\\"};
    // An open quote refuses the whole line: even the finished word "a" is not handed out.
    QTest::newRow("open single quote") << QByteArray("a 'b") << false << QList<QByteArray>{};
    // The last quote is escaped, so it does not close the string.
    QTest::newRow("open double quote") << QByteArray("a \"b\\\"") << false << QList<QByteArray>{};
    QTest::newRow("blank") << QByteArray("   ") << true << QList<QByteArray>{};
}

void TestOptions::splitCommandLine()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, ok);
    QFETCH(QList<QByteArray>, words);
    // Filled beforehand to show that the list is emptied in every case, also when the line is
    // refused.
    QList<QByteArray> got{"stale"};
    QCOMPARE(SplitCommandLine(line, got), ok);
    QCOMPARE(got, words);
}

void TestOptions::findProgram()
{
    const QByteArray script = writeScript("tool.sh", "exit 0\n");
    const QByteArray folder = QFile::encodeName(dir_.path());
    // An absolute path is taken as it is; the folder plays no part.
    QCOMPARE(FindProgram(script, QByteArray()), script);
    QCOMPARE(FindProgram("tool.sh", folder), folder + "/tool.sh");
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("sub")));
    // QFile::copy takes the permissions along, so the copy is executable too.
    QVERIFY(QFile::copy(QFile::decodeName(script), dir_.filePath(QStringLiteral("sub/inner.sh"))));
    // A name with a slash is looked up from the given folder, not from the current one.
    QCOMPARE(FindProgram("sub/inner.sh", folder), folder + "/sub/inner.sh");
    // The folder holds no sh, so this one comes from PATH.
    QVERIFY(FindProgram("sh", folder).endsWith("/sh"));
    QCOMPARE(FindProgram("no-such-program-here", folder), QByteArray());
    QCOMPARE(FindProgram(folder, QByteArray()), QByteArray());   // a folder
    // Not executable.
    QFile plain(dir_.filePath(QStringLiteral("plain.sh")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QCOMPARE(FindProgram("plain.sh", folder), QByteArray());
    // A program planted in the current folder does not stand in for one.
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_.path()));
    QCOMPARE(FindProgram("tool.sh", QByteArray("/nonexistent")), QByteArray());
    QCOMPARE(FindProgram("sub/inner.sh", QByteArray("/nonexistent")), QByteArray());
    // Nor does an empty PATH entry, wherever it stands, bring the current
    // folder in.
    const QByteArray path = qgetenv("PATH");
    // An empty entry at the front, at the end, in the middle, and an entirely empty PATH: Unix
    // shells read each of these as the current folder.
    for (const QByteArray& p : {QByteArray(":/nonexistent"), QByteArray("/nonexistent:"),
                                QByteArray("/nonexistent::/also-not"), QByteArray("")}) {
        qputenv("PATH", p);
        QCOMPARE(FindProgram("tool.sh", QByteArray("/nonexistent")), QByteArray());
    }
    qputenv("PATH", path);
    QDir::setCurrent(old);
}

void TestOptions::pathSearch_data()
{
    // In the current folder: tool.sh and sub/tool.sh; "@" stands for an
    // absolute folder whose name holds a space, quotes and a byte that is
    // not UTF-8, which holds tool.sh too.
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("found");   // relative to "@", or empty
    QTest::newRow("dot") << QByteArray(".") << QByteArray();
    QTest::newRow("dot slash") << QByteArray("./") << QByteArray();
    QTest::newRow("dot after a missing folder") << QByteArray("/nonexistent:.") << QByteArray();
    QTest::newRow("bare folder name") << QByteArray("sub") << QByteArray();
    QTest::newRow("dot folder") << QByteArray("./sub") << QByteArray();
    // Leads back to the current folder, where tool.sh lies, but the entry is relative and so is
    // passed over.
    QTest::newRow("dot dot") << QByteArray("sub/..") << QByteArray();
    QTest::newRow("absolute") << QByteArray("@") << QByteArray("@/tool.sh");
    // A relative entry is skipped without ending the search: the next absolute one still counts.
    QTest::newRow("dot before absolute") << QByteArray(".:@") << QByteArray("@/tool.sh");
    // The slash at the end of the entry must not appear twice in the path found.
    QTest::newRow("relative and empty before absolute") << QByteArray("sub::@/") << QByteArray("@/tool.sh");
}

void TestOptions::pathSearch()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, found);
    const QByteArray here = QFile::encodeName(dir_.path()) + "/path search";
    const QByteArray absolute = QFile::encodeName(dir_.path()) + "/bin 'q' \"\xe9";
    for (const QByteArray& folder : {here, here + "/sub", absolute}) {
        // Made by mkdir with raw bytes, since a QString cannot be relied on to carry a byte that
        // is not UTF-8. Every row comes through here with the same folders, so from the second row
        // on they exist already.
        QVERIFY(::mkdir(folder.constData(), 0755) == 0 || errno == EEXIST);
        writeTestFile(folder + "/tool.sh", "#!/bin/sh\nexit 0\n");
        QVERIFY(::chmod((folder + "/tool.sh").constData(), 0755) == 0);
    }
    const QString old = QDir::currentPath();
    QVERIFY(::chdir(here.constData()) == 0);
    const QByteArray saved = qgetenv("PATH");
    qputenv("PATH", QByteArray(path).replace('@', absolute));
    // The result is only kept here and compared at the very end: a failed QCOMPARE returns at once
    // and would leave PATH and the current folder changed for the next row.
    const QByteArray got = FindProgram("tool.sh", QByteArray("/nonexistent"));
    qputenv("PATH", saved);
    QDir::setCurrent(old);
    QCOMPARE(got, QByteArray(found).replace('@', absolute));
}

void TestOptions::installerNotStarted_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("no file") << QByteArray("<none>");
    QTest::newRow("no key") << QByteArray("[AMovie Setup]\n");
    QTest::newRow("empty value") << QByteArray("[AMovie Setup]\nCmdLine=\n");
    QTest::newRow("empty quotes") << QByteArray("[AMovie Setup]\nCmdLine=\"\"\n");
    QTest::newRow("commented out") << QByteArray("[AMovie Setup]\n;CmdLine=sh -c true\n");
    QTest::newRow("missing program") << QByteArray("[AMovie Setup]\nCmdLine=/no/such/installer --go\n");
    QTest::newRow("missing bare name") << QByteArray("[AMovie Setup]\nCmdLine=no-such-installer-anywhere\n");
    // The program sh can be found, so it is the open quote alone that keeps it from starting.
    QTest::newRow("unclosed quote") << QByteArray("[AMovie Setup]\nCmdLine=sh -c 'true\n");
    QTest::newRow("blank words") << QByteArray("[AMovie Setup]\nCmdLine='   '\n");
}

void TestOptions::installerNotStarted()
{
    QFETCH(QByteArray, file);
    QFile::remove(QFile::decodeName(ini_));
    if (file != "<none>")
        writeIni(file);
    QVERIFY(!RunDriverInstaller());
}

void TestOptions::installerScriptRuns()
{
    const QString mark = dir_.filePath(QStringLiteral("installed mark"));
    // Writes each argument followed by a bar into the file that the first one names, so the mark
    // shows where one word ends and the next begins.
    const QByteArray script = writeScript("install driver.sh", "printf '%s|' \"$@\" > \"$1\"\n");
    // Both paths hold a blank and need their quotes. $HOME stands bare, to show that it reaches
    // the script as five characters.
    writeIni("[AMovie Setup]\nCmdLine='" + script + "' '" + QFile::encodeName(mark) + "' \"two words\" $HOME\n");
    QVERIFY(RunDriverInstaller());
    QVERIFY(appears(mark));
    QFile f(mark);
    QElapsedTimer t;
    t.start();
    QByteArray written;
    // The mark may exist while it is still empty, so it is read again until the last argument is
    // in it, for ten seconds at most.
    while (t.elapsed() < 10000 && !written.endsWith("$HOME|")) {
        QThread::msleep(20);
        if (f.open(QIODevice::ReadOnly)) {
            written = f.readAll();
            f.close();
        }
    }
    QCOMPARE(written, QFile::encodeName(mark) + "|two words|$HOME|");
}

void TestOptions::noShellInterpretation()
{
    // A shell given this text unquoted would end the command at the semicolon and then write a
    // file called pwned. Here it is all one file name.
    const QString name = dir_.filePath(QStringLiteral("x; echo pwned > pwned"));
    writeIni("[AMovie Setup]\nCmdLine=touch '" + QFile::encodeName(name) + "'\n");
    QVERIFY(RunDriverInstaller());
    QVERIFY(appears(name));
    QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("pwned"))));
    // Redirection, substitution and globbing stay words, passed as they are.
    const QString mark = dir_.filePath(QStringLiteral("args mark"));
    const QString out = dir_.filePath(QStringLiteral("redirected"));
    const QByteArray script = writeScript("record.sh", "printf '%s|' \"$@\" > \"$1\"\n");
    writeIni("[AMovie Setup]\nCmdLine=" + script + " '" + QFile::encodeName(mark) + "' > " + QFile::encodeName(out)
             + " $(id) `id` * ~ && | \n");
    QVERIFY(RunDriverInstaller());
    QVERIFY(appears(mark));
    // The lambda is part of the expression that the macro repeats, so each try opens and reads the
    // mark anew. The bars at the end are the one after &&, the argument | itself and the one after
    // it.
    QTRY_COMPARE_WITH_TIMEOUT(
        [&] {
            QFile f(mark);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }(),
        QFile::encodeName(mark) + "|>|" + QFile::encodeName(out) + "|$(id)|`id`|*|~|&&|||", 10000);
    // A shell would have created this file for the > before starting the script.
    QVERIFY(!QFileInfo::exists(out));
}

void TestOptions::bareNameBesideTheExecutable()
{
    const QString mark = dir_.filePath(QStringLiteral("beside mark"));
    writeScript("merlo-installer", "touch \"$1\"\n");
    // Only the folder of this path matters; no such executable is ever created.
    Application::setExeName(QFile::encodeName(dir_.filePath(QStringLiteral("merlodisc"))));
    writeIni("[AMovie Setup]\nCmdLine=merlo-installer '" + QFile::encodeName(mark) + "'\n");
    QVERIFY(RunDriverInstaller());
    QVERIFY(appears(mark));
    Application::setExeName(QByteArray());
    // The options file is unchanged and the script still lies there, so it was found before only
    // by the folder of the executable.
    QVERIFY(!RunDriverInstaller());   // nowhere else to find it
}

QTEST_GUILESS_MAIN(TestOptions)
#include "test_options.moc"
