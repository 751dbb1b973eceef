// The program's own windows through the strings file: the main window's
// designed keys, and a store/translate round trip of every window.
#include "app/appforms.h"
#include "playerwindow.h"
#include "strings/stringcontainer.h"
#include "strings/ui/formtextregistry.h"

#include "testsupport.h"

#include <QAction>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The texts and lists of one window at one moment, keyed "object.property" as in
// "BitBtnPlay.Hint", so that two moments can be compared as whole maps.
struct Snapshot {
    QMap<QString, QByteArray> texts;
    QMap<QString, QList<QByteArray>> lists;
};

// Reads through the same registry that names the translatable properties, so a new kind of
// property is covered here once it is registered. A property that gives no value is left out,
// while an empty one is kept: the two count as different.
Snapshot snapshot(QWidget* window)
{
    Snapshot s;
    for (QObject* o : FormComponents(window)) {
        const FormTexts props = FormTextRegistry::instance().propertiesOf(o);
        for (const auto& [name, p] : props.texts)
            if (const auto v = p.get(o))
                s.texts.insert(o->objectName() + QLatin1Char('.') + QString::fromUtf8(name), *v);
        for (const auto& [name, p] : props.lists)
            if (const auto v = p.get(o))
                s.lists.insert(o->objectName() + QLatin1Char('.') + QString::fromUtf8(name), *v);
    }
    return s;
}

// Overwrites what snapshot() reads, except values that are absent or empty. After it, a window
// matches its designed snapshot only if a translation really puts the texts back.
void changeAll(QWidget* window)
{
    for (QObject* o : FormComponents(window)) {
        const FormTexts props = FormTextRegistry::instance().propertiesOf(o);
        for (const auto& [name, p] : props.texts)
            if (const auto v = p.get(o); v && !v->isEmpty())
                p.set(o, "changed");
        for (const auto& [name, p] : props.lists)
            if (const auto v = p.get(o); v && !v->isEmpty())
                p.set(o, {"changed"});
    }
}

} // namespace

class TestApplicationForms : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The one strings file that StringContainer is pointed at. Tests change its content, not its
    // name.
    QByteArray str_;

    void writeStr(const QByteArray& bytes)
    {
        writeTestFile(str_, bytes);
    }

private slots:
    void initTestCase()
    {
        // The windows keep settings and register the file type: keep both here.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("config"))));
        // Both folders must be set before the windows are created below, or the user's own would
        // be used.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("data"))));
        str_ = QFile::encodeName(dir_.filePath(QStringLiteral("merlodisc.str")));
        // Named before the windows are made, so they never meet another strings file.
        StringContainer.SetFileName(str_);
        CreateApplicationForms();
        QVERIFY(FormMain);
    }
    void cleanupTestCase() { DestroyApplicationForms(); }
    void stringsToolOnlyAddsKeys();
    void stringsToolNeedsNoScreen_data();
    void stringsToolNeedsNoScreen();

    void translateMainWindow()
    {
        // The main window is shared by all tests here, so its designed texts are kept to be put
        // back at the end.
        const QString caption = FormMain->Caption();
        const QString playHint = partOf<QPushButton>(FormMain, "BitBtnPlay")->toolTip();
        // The odd letter case is on purpose: sections, objects and properties are found whatever
        // their case. The name key must have no effect, because objects are found by their names.
        // Quotes and %s inside a value must arrive unchanged.
        writeStr("[FORMMAIN]\nFormMain.Caption=Videospieler\nformmain.name=Other\nbitbtnplay.HINT=Abspielen (Z)\n"
                 "ItemPlayPause.Hint=Datei \"%s\" fehlt\n");
        StringContainer.TranslateForm(FormMain);
        QCOMPARE(FormMain->Caption(), QStringLiteral("Videospieler"));
        QCOMPARE(FormMain->objectName(), QStringLiteral("FormMain"));
        QCOMPARE(partOf<QPushButton>(FormMain, "BitBtnPlay")->toolTip(), QStringLiteral("Abspielen (Z)"));
        // For an action the Hint is the status tip; for the buttons above it is the tool tip.
        QCOMPARE(partOf<QAction>(FormMain, "ItemPlayPause")->statusTip(), QStringLiteral("Datei \"%s\" fehlt"));

        writeStr("[FormMain]\nFormMain.Caption=" + caption.toUtf8() + "\nBitBtnPlay.Hint=" + playHint.toUtf8() + "\n");
        StringContainer.TranslateForm(FormMain);
        QCOMPARE(FormMain->Caption(), caption);
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("index");
        const QList<QWidget*> forms = ApplicationForms();
        // A row carries the index, not the window itself; its label is the window's name, which a
        // failure then shows.
        for (int i = 0; i < forms.size(); ++i)
            QTest::newRow(forms[i]->objectName().toUtf8().constData()) << i;
    }
    void roundTrip()
    {
        QFETCH(int, index);
        QWidget* form = ApplicationForms().at(index);
        // Starts from an empty file, so no translation left by another test can reach this window.
        writeStr("");
        const Snapshot designed = snapshot(form);
        // Storing and reading back at once must change nothing: this catches a text that the
        // file's format would alter on the way.
        StringContainer.StoreForm(form);
        StringContainer.TranslateForm(form);
        Snapshot after = snapshot(form);
        QCOMPARE(after.texts, designed.texts);
        QCOMPARE(after.lists, designed.lists);

        // The comparison above would also pass if TranslateForm did nothing. With every text
        // changed first, the designed ones can only come back from the file.
        changeAll(form);
        StringContainer.TranslateForm(form);
        after = snapshot(form);
        QCOMPARE(after.texts, designed.texts);
        QCOMPARE(after.lists, designed.lists);
    }
};

// The strings tool run over a translated file, as a translator would after
// an update of the program: it only adds the keys the file lacks.
void TestApplicationForms::stringsToolOnlyAddsKeys()
{
    // Holds what a rewrite could spoil: CRLF line ends, bytes that are not UTF-8, a foreign
    // section in front, comments, a quoted value and an empty one. Most keys are missing, such as
    // BitBtnStop.Hint and fatal error 1.
    const QByteArray original =
        "; Traduction du lecteur\r\n"
        "[Mine]\r\n"
        "Note=my own section comes first\r\n"
        "\r\n"
        "[FormMain]\r\n"
        "; la l\xe9gende\r\n"
        "FormMain.Caption=Lecteur vid\xe9o\r\n"
        "BitBtnPlay.Hint=\"Lire le film (Z)\"\r\n"
        "ItemPlayPause.Hint=\r\n"
        "\r\n"
        "[Fatal Errors]\r\n"
        "0=Pilote absent. L'installer ?\r\n";
    const QString file = dir_.filePath(QStringLiteral("tool.str"));
    writeTestFile(QFile::encodeName(file), original);
    auto run = [&] {
        QProcess tool;
        tool.start(binDir() + QStringLiteral("/merlodisc-strings"), {file});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
    };
    // A file that cannot be opened reads as empty, and the search for the original lines then
    // fails.
    auto content = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    run();
    const QByteArray once = content();
    // Split at the line feed only, so each line keeps its carriage return and a changed line end
    // counts as a lost line.
    const QList<QByteArray> lines = once.split('\n');

    // Every line of the file is still there, byte for byte and in order.
    qsizetype at = 0;
    // The position only moves forward: added lines are stepped over, but a line that moved up is
    // not found again. The last piece of the split is empty, so the result must still end with a
    // line feed.
    for (const QByteArray& line : original.split('\n')) {
        while (at < lines.size() && lines[at] != line)
            ++at;
        QVERIFY2(at < lines.size(), ("lost or moved: " + line).constData());
        ++at;
    }
    // What was missing is added in the window's own section, designed.
    const qsizetype formMain = lines.indexOf("[FormMain]\r");
    // The section runs to the next line that starts with a bracket, or to the end of the file.
    qsizetype next = formMain + 1;
    while (next < lines.size() && !lines[next].startsWith('['))
        ++next;
    const QList<QByteArray> section = lines.mid(formMain, next - formMain);
    QVERIFY(section.contains("BitBtnStop.Hint=Stop playing (X)\r"));
    // The entry points' menu and the format of its items.
    QVERIFY(section.contains("MenuItemEntryPoints.Caption=&Entry points\r"));
    QVERIFY(section.contains("MenuItemEntryPoint.Caption=Entry %d\r"));
    // A key that the file has keeps its translation and gets no designed text beside it, here or
    // below. Fatal error 0 stays French, while the missing 1 is added in English.
    QVERIFY(!once.contains("FormMain.Caption=Video CD Player"));
    QVERIFY(!once.contains("Start play Movie (Z)"));
    QVERIFY(once.contains("1=Can not create program's forms"));
    QVERIFY(!once.contains("Active Movie driver is not installed"));
    // These three bytes are U+FFFD in UTF-8, which would appear if the Latin-1 \xe9 had been
    // decoded as UTF-8 and written back.
    QVERIFY(!once.contains("\xef\xbf\xbd"));   // no replacement characters
    QVERIFY(once.startsWith("; Traduction du lecteur\r\n[Mine]\r\n"));

    // A second run changes nothing.
    run();
    QCOMPARE(content(), once);
}

// The strings tool shows no window: it runs, and writes the same file,
// without a display, whatever platform the environment names.
void TestApplicationForms::stringsToolNeedsNoScreen_data()
{
    QTest::addColumn<QStringList>("set");   // NAME=VALUE over an environment without a screen
    QTest::newRow("no display, no platform") << QStringList{};
    QTest::newRow("the display's platform named") << QStringList{"QT_QPA_PLATFORM=xcb"};
    QTest::newRow("a display that is not there") << QStringList{"DISPLAY=:97", "WAYLAND_DISPLAY=wayland-97"};
}
void TestApplicationForms::stringsToolNeedsNoScreen()
{
    QFETCH(QStringList, set);
    // Gives the file's content, or a message in its place if the run failed. No message equals a
    // good file, so the comparisons fail and show the reason.
    auto run = [&](const QProcessEnvironment& env, const QString& name) {
        const QString file = dir_.filePath(name);
        // Removed first, so that what is read afterwards was written by this run.
        QFile::remove(file);
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(binDir() + QStringLiteral("/merlodisc-strings"), {file});
        if (!tool.waitForFinished(60000))
            return QByteArray("did not end");
        const QByteArray err = tool.readAllStandardError();
        if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return "ended with " + QByteArray::number(tool.exitCode()) + ": " + err;
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("wrote nothing");
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QByteArray headless = run(env, QStringLiteral("headless.str"));   // the tests' offscreen platform
    QVERIFY2(headless.contains("[FormMain]"), headless.constData());
    // All three go before the row's own pairs are set, so the test's platform and the user's
    // display cannot leak into the run.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // "DISPLAY=:97" gives the name DISPLAY and the value ":97". The value takes everything after
    // the first equals sign.
    for (const QString& pair : set)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    QCOMPARE(run(env, QStringLiteral("screenless.str")), headless);
}

// The windows are widgets and need a full application object in this process; the strings tool
// runs as a process of its own.
QTEST_MAIN(TestApplicationForms)
#include "test_applicationforms.moc"
