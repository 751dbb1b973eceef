// The movie-list file type on the desktop: the files written under the data
// home, their text, what a second start writes, and bad data homes.
#include "desktop/desktopfiles.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Checks what is written to register the movie list type for a given extension and program path.
// MovieListDesktopFiles turns those two into files with their text; WriteDesktopFiles puts the
// ones that are needed under the data home and returns their names relative to it. The tests hold
// that returned list against what is really on disk, so that both have to agree. An entry is read
// back in two steps, entryValue and then execWords, each undoing one layer of escapes. Two of the
// tests set environment variables, which belong to the whole process and not to one test.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The value of key in group of a desktop entry, with the string escapes undone.
QByteArray entryValue(const QByteArray& entry, const QByteArray& group, const QByteArray& key)
{
    // Keys count while the last header seen was the wanted group, so the Exec of the Play action
    // is kept apart from the main one. A missing group or key gives an empty value.
    bool inGroup = false;
    for (const QByteArray& line : entry.split('\n')) {
        // The key has to start the line and be followed directly by '=', so asking for Exec does
        // not find TryExec. The first match wins. Halving the backslashes undoes the string layer
        // alone: four in the file become two here, and execWords makes one of them.
        if (line.startsWith('['))
            inGroup = line == '[' + group + ']';
        else if (inGroup && line.startsWith(key + '='))
            return line.mid(key.size() + 1).replace("\\\\", "\\");
    }
    return {};
}

// The arguments of an Exec value as the desktop-entry format reads them.
QList<QByteArray> execWords(const QByteArray& exec)
{
    // Expects a value from entryValue, with the string escapes already gone. For "/a b/x" %F, with
    // the quotes in the value, it gives the two words /a b/x and %F.
    QList<QByteArray> words;
    QByteArray word;
    // The flag any records that a quote was opened in the current word, so that an empty pair of
    // quotes still counts as an argument, while a run of blanks adds none.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            // Inside quotes a backslash makes the next character literal, including a quote or
            // another backslash. Outside quotes it is an ordinary character.
            if (c == '\\' && i + 1 < exec.size())
                word += exec[++i];
            else if (c == '"')
                quoted = false;
            else
                word += c;
        } else if (c == '"') {
            quoted = any = true;
        } else if (c == ' ') {
            if (any || !word.isEmpty())
                words.append(word);
            word.clear();
            any = false;
        } else {
            word += c;
        }
    }
    // The last word has no blank after it to end it.
    if (any || !word.isEmpty())
        words.append(word);
    // A literal percent sign is doubled in Exec, so 100%% becomes 100%. A field code such as %F
    // has a single sign and passes unchanged.
    for (QByteArray& w : words)
        w.replace("%%", "%");
    return words;
}

} // namespace

// The slots share nothing but tmp, which init replaces, so they can run alone or in another order.
class TestDesktopFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    // The blank in the folder name makes each test that writes here cope with one. The folder does
    // not exist at first; creating it is part of what is tested.
    QByteArray home() const { return QFile::encodeName(tmp->path()) + "/data home"; }
    DesktopRegistration where(bool refresh = false) const
    {
        // A registration aimed at the temporary data home. The refresh of the databases is off
        // unless a test asks for it, so most tests start no outside tools.
        DesktopRegistration w;
        w.dataHome = home();
        w.refreshDatabases = refresh;
        return w;
    }
    QString file(const char* relative) const { return QFile::decodeName(home()) + QLatin1Char('/') + QLatin1String(relative); }

private slots:
    // Runs before each test and before each data row, so files of one row cannot make the next one
    // look up to date. Replacing the old object also deletes its folder.
    void init() { tmp = std::make_unique<QTemporaryDir>(); }

    void writesTheFourFilesOnce()
    {
        // The program path holds a blank, so Exec is right only if the path is quoted; unquoted,
        // execWords would split it into /opt/merlo and disc/bin/merlodisc.
        const QList<DesktopFile> files = MovieListDesktopFiles(".mls", "/opt/merlo disc/bin/merlodisc");
        // The comparison below includes the order of the names, so reordering the files in the
        // list fails here too.
        const QList<QByteArray> written = WriteDesktopFiles(files, where());
        QCOMPARE(written, (QList<QByteArray>{"mime/packages/merlodisc.xml", "applications/merlodisc.desktop",
                                             "icons/hicolor/scalable/apps/merlodisc.svg",
                                             "icons/hicolor/scalable/mimetypes/application-x-merlodisc-movielist.svg"}));

        const QByteArray entry = readAll(file("applications/merlodisc.desktop"));
        QVERIFY(entry.contains("\nMimeType=application/x-merlodisc-movielist;"));
        QCOMPARE(execWords(entryValue(entry, "Desktop Entry", "Exec")),
                 (QList<QByteArray>{"/opt/merlo disc/bin/merlodisc", "%F"}));
        QCOMPARE(execWords(entryValue(entry, "Desktop Action Play", "Exec")),
                 (QList<QByteArray>{"/opt/merlo disc/bin/merlodisc", "%F", "/play"}));
        // Splitting first compares whole names, so an action that merely contains Play in its name
        // would not pass, and a closing semicolon does no harm.
        QVERIFY(entryValue(entry, "Desktop Entry", "Actions").split(';').contains("Play"));

        const QByteArray mime = readAll(file("mime/packages/merlodisc.xml"));
        QVERIFY(mime.contains("<mime-type type=\"application/x-merlodisc-movielist\">"));
        QVERIFY(mime.contains("<glob pattern=\"*.mls\"/>"));
        QVERIFY(mime.contains("<icon name=\"application-x-merlodisc-movielist\"/>"));
        QVERIFY(readAll(file("icons/hicolor/scalable/apps/merlodisc.svg")).contains("<svg"));

        // A second start finds the same text and writes nothing.
        const QDateTime before = QFileInfo(file("applications/merlodisc.desktop")).lastModified();
        // The empty result is the writer's own account; the unchanged time on disk confirms it
        // independently.
        QVERIFY(WriteDesktopFiles(files, where()).isEmpty());
        QCOMPARE(QFileInfo(file("applications/merlodisc.desktop")).lastModified(), before);

        // A program that moved rewrites its entry only.
        const QList<DesktopFile> moved = MovieListDesktopFiles(".mls", "/usr/bin/merlodisc");
        // The path of the program shows up in the entry but not in the type or the icons, so one
        // name out of four is expected.
        QCOMPARE(WriteDesktopFiles(moved, where()), QList<QByteArray>{"applications/merlodisc.desktop"});
        QCOMPARE(execWords(entryValue(readAll(file("applications/merlodisc.desktop")), "Desktop Entry", "Exec")),
                 (QList<QByteArray>{"/usr/bin/merlodisc", "%F"}));
    }

    void entryPassesTheValidator_data()
    {
        // These paths are valid and must come back byte for byte. They hold the characters that
        // need escaping: blank, quote, backslash, dollar, backtick and percent.
        QTest::addColumn<QByteArray>("exe");
        QTest::newRow("plain") << QByteArray("/usr/local/bin/merlodisc");
        QTest::newRow("spaces and quotes") << QByteArray("/home/a b/it's \"mine\"/merlodisc");
        QTest::newRow("shell characters") << QByteArray("/tmp/$HOME;`x`|&*?/100%/back\\slash/merlodisc");
    }
    void entryPassesTheValidator()
    {
        QFETCH(QByteArray, exe);
        const QList<DesktopFile> files = MovieListDesktopFiles(".mls", exe);
        // The data home is empty for each row, so something has to be written.
        QVERIFY(!WriteDesktopFiles(files, where()).isEmpty());
        const QByteArray entry = readAll(file("applications/merlodisc.desktop"));
        // Taking value(0) gives an empty array when there are no words, so a missing Exec fails
        // the comparison instead of stopping the program.
        QCOMPARE(execWords(entryValue(entry, "Desktop Entry", "Exec")).value(0), exe);
        // TryExec is a plain string and not a command line: it has no quotes and no doubled
        // percent sign, so entryValue alone must give back the path.
        QCOMPARE(entryValue(entry, "Desktop Entry", "TryExec"), exe);

        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        // The skip comes after the round trip, so the escaping is checked even on machines without
        // the tool.
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed");
        QProcess check;
        check.start(validator, {file("applications/merlodisc.desktop")});
        QVERIFY(check.waitForFinished(30000));
        QVERIFY2(check.exitCode() == 0 && check.readAllStandardOutput().isEmpty(),
                 check.readAllStandardOutput().constData());
    }

    void namesThatNoEntryCanHold_data()
    {
        // Each path breaks one condition: the bytes must be UTF-8, a value must fit on one line,
        // and the path must be absolute. In the second row the rest of the name would otherwise
        // become an Exec line of its own.
        QTest::addColumn<QByteArray>("exe");
        QTest::newRow("not UTF-8") << QByteArray("/tmp/caf\xe9/merlodisc");
        QTest::newRow("line break") << QByteArray("/tmp/a\nExec=/bin/sh/merlodisc");
        QTest::newRow("relative") << QByteArray("bin/merlodisc");
    }
    void namesThatNoEntryCanHold()
    {
        // The type is still declared; only the entry that cannot name the program is left out.
        QFETCH(QByteArray, exe);
        // The data home starts empty, so a missing name in the result means that the entry was
        // left out and not that it was up to date.
        const QList<QByteArray> written = WriteDesktopFiles(MovieListDesktopFiles(".mls", exe), where());
        QVERIFY(written.contains("mime/packages/merlodisc.xml"));
        QVERIFY(!written.contains("applications/merlodisc.desktop"));
        QVERIFY(!QFileInfo::exists(file("applications/merlodisc.desktop")));
    }

    void extensionsThatAreNotOne()
    {
        // No leading dot, a quote, a wildcard and a lone dot. Unlike an unusable program path, a
        // bad extension leaves nothing worth declaring, so the whole list is empty.
        for (const QByteArray& ext : {QByteArray("mls"), QByteArray(".m\"ls"), QByteArray(".*"), QByteArray(".")})
            QVERIFY2(MovieListDesktopFiles(ext, "/usr/bin/merlodisc").isEmpty(), ext.constData());
    }

    void systemCopyNeedsNoUserCopy()
    {
        const QList<DesktopFile> files = MovieListDesktopFiles(".mls", "/usr/bin/merlodisc");
        const QByteArray system = QFile::encodeName(tmp->path()) + "/system";
        DesktopRegistration w = where();
        // The first folder does not exist and must be passed over without ending the search.
        w.systemDataDirs = {"/nonexistent", system};
        DesktopRegistration installed = where();
        installed.dataHome = system;
        // Writing with the system folder as data home plays the part of an installed package.
        QCOMPARE(WriteDesktopFiles(files, installed).size(), 4);
        // The same text for everyone: nothing per user.
        QVERIFY(WriteDesktopFiles(files, w).isEmpty());
        // Not even the empty folder may be made when there is nothing to put in it.
        QVERIFY(!QFileInfo::exists(QFile::decodeName(home())));
        // An installed entry for another program is no stand-in for this one's.
        QCOMPARE(WriteDesktopFiles(MovieListDesktopFiles(".mls", "/home/me/bin/merlodisc"), w),
                 QList<QByteArray>{"applications/merlodisc.desktop"});
    }

    void badDataHomes()
    {
        const QList<DesktopFile> files = MovieListDesktopFiles(".mls", "/usr/bin/merlodisc");
        // A file where the folder should be, and a folder below a file.
        const QString plain = tmp->path() + QStringLiteral("/plain file");
        writeTestFile(QFile::encodeName(plain), "not a folder");
        // Both paths fail for the same reason, a plain file where a folder is needed, once as the
        // last part and once on the way. The file must keep its contents.
        for (const QByteArray& bad : {QFile::encodeName(plain), QFile::encodeName(plain) + "/below"}) {
            DesktopRegistration w = where();
            w.dataHome = bad;
            QVERIFY(WriteDesktopFiles(files, w).isEmpty());
            QCOMPARE(readAll(plain), QByteArray("not a folder"));
        }
        // A read-only data home (root may write anyway, so only the outcome is checked).
        QDir().mkpath(QFile::decodeName(home()));
        // Write permission is taken from the folder itself, so creating subfolders in it fails. It
        // is given back right after the call, before the checks, since a failed check leaves the
        // function at once.
        QFile::setPermissions(QFile::decodeName(home()), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QList<QByteArray> written = WriteDesktopFiles(files, where());
        QFile::setPermissions(QFile::decodeName(home()), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (geteuid() != 0)
            QVERIFY(written.isEmpty());
        // Nothing lands beside the data home.
        QCOMPARE(QDir(tmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("data home"), QStringLiteral("plain file")}));
        // A relative data home is no data home.
        DesktopRegistration relative = where();
        relative.dataHome = "relative/data";
        QVERIFY(WriteDesktopFiles(files, relative).isEmpty());
    }

    void environmentFolders()
    {
        const QByteArray savedHome = qgetenv("XDG_DATA_HOME"), savedDirs = qgetenv("XDG_DATA_DIRS"), savedUser = qgetenv("HOME");
        // A known HOME gives the fallback a fixed value: a relative XDG_DATA_HOME counts as unset,
        // which leads to .local/share below it.
        qputenv("HOME", "/home/someone");
        qputenv("XDG_DATA_HOME", "not/absolute");
        qputenv("XDG_DATA_DIRS", "/a:relative:/b");
        DesktopRegistration w = DesktopRegistrationFromEnvironment();
        QCOMPARE(w.dataHome, QByteArray("/home/someone/.local/share"));
        // Relative parts are dropped one by one and the order of the others is kept.
        QCOMPARE(w.systemDataDirs, (QList<QByteArray>{"/a", "/b"}));
        qunsetenv("XDG_DATA_DIRS");
        QCOMPARE(DesktopRegistrationFromEnvironment().systemDataDirs, (QList<QByteArray>{"/usr/local/share", "/usr/share"}));
        qputenv("HOME", savedUser);
        qputenv("XDG_DATA_HOME", savedHome);
        qputenv("XDG_DATA_DIRS", savedDirs);
    }

    void databasesRefreshedForWhatChanged()
    {
        // Stand-in tools on PATH note their calls.
        const QString tools = tmp->path() + QStringLiteral("/tools");
        const QString log = tmp->path() + QStringLiteral("/tools.log");
        QDir().mkpath(tools);
        // Each script adds one line to the log, its own name followed by its arguments. That shows
        // which tool ran and for which folder, without touching real databases.
        for (const char* name : {"update-mime-database", "update-desktop-database"}) {
            const QString path = tools + QLatin1Char('/') + QLatin1String(name);
            writeTestFile(QFile::encodeName(path),
                          QByteArray("#!/bin/sh\necho \"") + name + " $*\" >> '" + QFile::encodeName(log) + "'\n");
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        const QByteArray savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(tools) + ':' + savedPath);
        // Empty pieces are removed because the newline that ends the log leaves one after the
        // split. Before the log exists the result is an empty list.
        auto lines = [&] {
            QList<QByteArray> out = readAll(log).split('\n');
            out.removeAll(QByteArray());
            return out;
        };

        WriteDesktopFiles(MovieListDesktopFiles(".mls", "/usr/bin/merlodisc"), where(true));
        // Polls for up to 30 seconds, so it does not matter whether the call waits for the tools.
        // Their order is left open, hence the two contains checks below.
        QTRY_COMPARE_WITH_TIMEOUT(lines().size(), 2, 30000);
        QVERIFY(lines().contains("update-mime-database " + home() + "/mime"));
        QVERIFY(lines().contains("update-desktop-database " + home() + "/applications"));
        // Unchanged: no tool; the entry alone changed: its tool alone.
        WriteDesktopFiles(MovieListDesktopFiles(".mls", "/usr/bin/merlodisc"), where(true));
        WriteDesktopFiles(MovieListDesktopFiles(".mls", "/opt/bin/merlodisc"), where(true));
        // Two lines from the first call, none from the repeat and one from the moved program make
        // three.
        QTRY_COMPARE_WITH_TIMEOUT(lines().size(), 3, 30000);
        QCOMPARE(lines().last(), "update-desktop-database " + home() + "/applications");
        qputenv("PATH", savedPath);
    }
};

// Needs no display, since nothing here uses a window.
QTEST_GUILESS_MAIN(TestDesktopFiles)
#include "test_desktopfiles.moc"
