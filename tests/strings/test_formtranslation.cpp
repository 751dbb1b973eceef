// Translating and storing the texts of a window over a made-up form.
#include "strings/stringcontainer.h"
#include "strings/ui/formtextregistry.h"
#include "platform/safefile.h"

#include "testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// A string holder of our own, with its lines as a designed list property.
class THolder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList Strings MEMBER Strings)
    Q_PROPERTY(QString Comment MEMBER Comment)
    Q_PROPERTY(QString Name MEMBER Name)
public:
    using QObject::QObject;
    // Read and written through the property system under the name Strings; registrations() hides
    // it on one holder, while other tests translate and store it.
    QStringList Strings;
    QString Comment;
    // Not empty, so that touching it would show: translateText() expects it to stay "designed"
    // whatever the file says, and storeWritesSections() expects no line for it.
    QString Name = QStringLiteral("designed");
};

// A window that keeps its caption for itself and shows another title.
class TOwnCaption : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

// The made-up window with its parts. The window owns the rest: each raw pointer is a child of it,
// directly or through panel or menu, and goes when the unique_ptr deletes the window. Pointers
// taken from a Form must not be used after it.
struct Form {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPushButton* button;
    QCheckBox* check;
    QLabel* label;
    QLineEdit* edit;
    QAction* action;
    QMenu* menu;
    QAction* menuItem;
    QListWidget* list;
    QPlainTextEdit* memo;
    THolder* holder;
    QFileDialog* dialog;
    QWidget* panel;
    QTimer* timer;

    explicit Form(int listLines = 2)
    {
        QWidget* w = window.get();
        w->setObjectName(QStringLiteral("FormTest"));
        // The caption stands twice, as a dynamic property and as the window's title. shown() reads
        // both back, so a translation that reaches just one of them is noticed.
        w->setProperty("Caption", QStringLiteral("Test Window"));
        w->setWindowTitle(QStringLiteral("Test Window"));
        panel = new QWidget(w);
        panel->setObjectName(QStringLiteral("Panel1"));
        // Button and check box hang below the panel, not the window, which gives
        // componentsInTreeOrder() a second level to walk.
        button = new QPushButton(QStringLiteral("&Play"), panel);
        button->setObjectName(QStringLiteral("Button1"));
        button->setToolTip(QStringLiteral("Start play Movie (Z)"));
        check = new QCheckBox(QStringLiteral("&Loop"), panel);
        check->setObjectName(QStringLiteral("CheckBoxLoop"));
        label = new QLabel(QStringLiteral("Title"), w);
        label->setObjectName(QStringLiteral("Label1"));
        edit = new QLineEdit(w);
        edit->setObjectName(QStringLiteral("Edit1"));
        action = new QAction(QStringLiteral("&Play/Pause"), w);
        action->setObjectName(QStringLiteral("ItemPlayPause"));
        // An action's hint is looked for in its status tip. The quotes and the %s inside must come
        // through storing and translating unchanged.
        action->setStatusTip(QStringLiteral("Can not find/play file \"%s\""));
        menu = new QMenu(QStringLiteral("&Shortcuts"), w);
        menu->setObjectName(QStringLiteral("ItemShortcuts"));
        menuItem = menu->addAction(QStringLiteral("&Stop"));
        menuItem->setObjectName(QStringLiteral("ItemStop"));
        list = new QListWidget(w);
        list->setObjectName(QStringLiteral("ListBox1"));
        for (int i = 0; i < listLines; ++i)
            list->addItem(QStringLiteral("line %1").arg(i));
        memo = new QPlainTextEdit(w);
        memo->setObjectName(QStringLiteral("Memo1"));
        memo->setPlainText(QStringLiteral("first\nsecond"));
        holder = new THolder(w);
        holder->setObjectName(QStringLiteral("StrHolder"));
        holder->Strings = {QStringLiteral("Memory"), QStringLiteral("version %s")};
        dialog = new QFileDialog(w);
        // The dialog is one named component, although Qt fills it with widgets of its own. Those
        // must neither be listed nor stored.
        dialog->setObjectName(QStringLiteral("OpenDialog"));
        dialog->setWindowTitle(QStringLiteral("Open movie"));
        dialog->setDefaultSuffix(QStringLiteral("mls"));
        timer = new QTimer(w);
        timer->setObjectName(QStringLiteral("Timer"));
    }
};

class TestFormTranslation : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Path of the one string file, in the encoded bytes that SetFileName() takes. The test
    // functions share it, so each writes its own content before using it.
    QByteArray str_;

    // Replaces the whole string file and points the global StringContainer at it. The container
    // keeps that name from one test to the next, so a test that needs another file or none has to
    // set it itself.
    QByteArray writeStr(const QByteArray& bytes)
    {
        writeTestFile(str_, bytes);
        StringContainer.SetFileName(str_);
        return str_;
    }
    // A file that cannot be opened reads as empty, so a comparison with expected content then
    // fails instead of passing unnoticed.
    static QByteArray readAll(const QByteArray& file)
    {
        QFile f(QFile::decodeName(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // What the user sees of a designed property, read through Qt itself.
    static QString shown(const Form& f, const QByteArray& what)
    {
        // Property and title are joined with '|' into one text: after a translation to
        // "Videoplayer" the result has to be "Videoplayer|Videoplayer".
        if (what == "FormTest.Caption")
            return f.window->property("Caption").toString() + QLatin1Char('|') + f.window->windowTitle();
        if (what == "FormTest.Name")
            return f.window->objectName();
        if (what == "Button1.Caption")
            return f.button->text();
        if (what == "Button1.Hint")
            return f.button->toolTip();
        if (what == "CheckBoxLoop.Caption")
            return f.check->text();
        if (what == "Label1.Caption")
            return f.label->text();
        if (what == "Edit1.Text")
            return f.edit->text();
        if (what == "ItemPlayPause.Caption")
            return f.action->text();
        if (what == "ItemPlayPause.Hint")
            return f.action->statusTip();
        if (what == "ItemShortcuts.Caption")
            return f.menu->title();
        if (what == "ItemStop.Caption")
            return f.menuItem->text();
        if (what == "OpenDialog.Title")
            return f.dialog->windowTitle();
        if (what == "OpenDialog.DefaultExt")
            return f.dialog->defaultSuffix();
        if (what == "StrHolder.Comment")
            return f.holder->Comment;
        if (what == "StrHolder.Name")
            return f.holder->Name;
        if (what == "Panel1.Hint")
            return f.panel->toolTip();
        // A property name missing above ends the program at once. Returning an empty text instead
        // could let a mistyped row look like a real result.
        qFatal("unknown property %s", what.constData());
    }
    static QStringList listLines(const Form& f)
    {
        // Reads the items one by one from the widget, so that texts, order and count are compared
        // together.
        QStringList lines;
        for (int i = 0; i < f.list->count(); ++i)
            lines.append(f.list->item(i)->text());
        return lines;
    }

private slots:
    void initTestCase();
    void translateText_data();
    void translateText();
    void translateList_data();
    void translateList();
    void otherListsTranslated();
    void noFileNameRaises();
    void missingFileKeepsDesignedTexts();
    void componentsInTreeOrder();
    void registrations();
    void storeWritesSections();
    void storeThenTranslateRoundTrip();
    void storeFailuresNameTheFile();
    void brokenFilesKeepDesignedTexts_data();
    void brokenFilesKeepDesignedTexts();
};

void TestFormTranslation::initTestCase()
{
    // Qt Test runs this once before the other tests; they rely on str_ being set here.
    str_ = QFile::encodeName(dir_.filePath(QStringLiteral("merlodisc.str")));
}

// Each row gives the file, the property to look at and its text afterwards. Rows in which nothing
// may change expect the designed text from Form, so changing a designed text there means changing
// these rows too.
void TestFormTranslation::translateText_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("expected");
    const QByteArray s = "[FormTest]\n";
    QTest::newRow("window caption") << s + "FormTest.Caption=Videoplayer\n" << QByteArray("FormTest.Caption")
                                    << QStringLiteral("Videoplayer|Videoplayer");
    // Name would be the component's identity, by which keys find it; a file must not be able to
    // rename anything.
    QTest::newRow("Name ignored") << s + "FormTest.Name=Other\n" << QByteArray("FormTest.Name") << QStringLiteral("FormTest");
    QTest::newRow("Name of a holder ignored") << s + "StrHolder.Name=x\n" << QByteArray("StrHolder.Name") << QStringLiteral("designed");
    QTest::newRow("button caption") << s + "Button1.Caption=&Los\n" << QByteArray("Button1.Caption") << QStringLiteral("&Los");
    QTest::newRow("button hint") << s + "Button1.Hint=Abspielen (Z)\n" << QByteArray("Button1.Hint") << QStringLiteral("Abspielen (Z)");
    // Section and key both differ in letter case from the object names, and still have to match.
    QTest::newRow("key in other letter case") << QByteArray("[formtest]\nBUTTON1.hint=x\n") << QByteArray("Button1.Hint") << QStringLiteral("x");
    QTest::newRow("check box") << s + "CheckBoxLoop.Caption=&Schleife\n" << QByteArray("CheckBoxLoop.Caption") << QStringLiteral("&Schleife");
    QTest::newRow("label") << s + "Label1.Caption=Titel\n" << QByteArray("Label1.Caption") << QStringLiteral("Titel");
    QTest::newRow("edit text") << s + "Edit1.Text=abc\n" << QByteArray("Edit1.Text") << QStringLiteral("abc");
    QTest::newRow("action caption") << s + "ItemPlayPause.Caption=&Spielen\n" << QByteArray("ItemPlayPause.Caption") << QStringLiteral("&Spielen");
    // Just the outer pair of quotes belongs to the file format. The value "Datei "%s" fehlt" loses
    // its first and last quote and keeps the two around %s.
    QTest::newRow("message format in a hint") << s + "ItemPlayPause.Hint=\"Datei \"%s\" fehlt\"\n"
                                              << QByteArray("ItemPlayPause.Hint") << QStringLiteral("Datei \"%s\" fehlt");
    QTest::newRow("menu") << s + "ItemShortcuts.Caption=&Tasten\n" << QByteArray("ItemShortcuts.Caption") << QStringLiteral("&Tasten");
    QTest::newRow("menu item") << s + "ItemStop.Caption=Halt\n" << QByteArray("ItemStop.Caption") << QStringLiteral("Halt");
    QTest::newRow("dialog title") << s + "OpenDialog.Title=Film\n" << QByteArray("OpenDialog.Title") << QStringLiteral("Film");
    QTest::newRow("dialog extension") << s + "OpenDialog.DefaultExt=mpg\n" << QByteArray("OpenDialog.DefaultExt") << QStringLiteral("mpg");
    QTest::newRow("own text property") << s + "StrHolder.Comment=c\n" << QByteArray("StrHolder.Comment") << QStringLiteral("c");
    QTest::newRow("hint of a panel") << s + "Panel1.Hint=p\n" << QByteArray("Panel1.Hint") << QStringLiteral("p");
    // The file's bytes are taken as UTF-8: sixteen bytes here become eight characters, the first
    // pair D0 9D giving U+041D.
    QTest::newRow("UTF-8") << s + "Label1.Caption=\xD0\x9D\xD0\xB0\xD0\xB7\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xB8\xD0\xB5\n"
                           << QByteArray("Label1.Caption") << QStringLiteral("\u041d\u0430\u0437\u0432\u0430\u043d\u0438\u0435");
    // A key with nothing behind it counts as no translation, so a half-filled file cannot blank
    // out a text.
    QTest::newRow("empty value leaves it") << s + "Button1.Hint=\n" << QByteArray("Button1.Hint") << QStringLiteral("Start play Movie (Z)");
    QTest::newRow("other section") << QByteArray("[FormOther]\nButton1.Hint=x\n") << QByteArray("Button1.Hint") << QStringLiteral("Start play Movie (Z)");
    // A key that fits no known property is passed over without an error, and the button's real
    // hint stays as it was.
    QTest::newRow("unknown property") << s + "Button1.Colour=red\n" << QByteArray("Button1.Hint") << QStringLiteral("Start play Movie (Z)");
}

void TestFormTranslation::translateText()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, property);
    QFETCH(QString, expected);
    // A fresh form for each row, since a translation changes the widgets and would leak into the
    // next row.
    Form f;
    writeStr(file);
    StringContainer.TranslateForm(f.window.get());
    QCOMPARE(shown(f, property), expected);
}

// The rows follow one rule. Let n be the number of entries with a value; then entries 0 to n-1 are
// read, whatever the keys are really called. A found entry replaces its line, a missing one leaves
// it, and a list shorter than n grows, with empty lines for what is missing.
void TestFormTranslation::translateList_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("keys 0 and 2, two lines") << 2 << QByteArray("0=A\n2=C\n") << QStringList{"A", "line 1"};
    // Again n = 2, but the list has one line. It grows to two, and the new line stays empty
    // because key 1 is absent.
    QTest::newRow("keys 0 and 2, one line") << 1 << QByteArray("0=A\n2=C\n") << QStringList{"A", ""};
    QTest::newRow("more entries than lines") << 1 << QByteArray("0=A\n1=B\n2=C\n") << QStringList{"A", "B", "C"};
    // One entry makes n = 1, so key 0 alone is looked up. It is absent, and B under key 1 has no
    // effect.
    QTest::newRow("fewer entries than lines") << 3 << QByteArray("1=B\n") << QStringList{"line 0", "line 1", "line 2"};
    QTest::newRow("entry 0 of two") << 3 << QByteArray("0=A\n1=B\n") << QStringList{"A", "B", "line 2"};
    // Four keys but two values, so n = 2: key 0 gives A, key 1 is empty and adds an empty line,
    // and D under key 3 is not reached.
    QTest::newRow("empty values do not count") << 1 << QByteArray("0=A\n1=\n2=\n3=D\n") << QStringList{"A", ""};
    // The key decides the place in the list, not the order of lines in the file.
    QTest::newRow("keys out of order") << 0 << QByteArray("1=B\n0=A\n") << QStringList{"A", "B"};
    // Quotes protect the blanks at both ends, which would otherwise be at risk of being trimmed.
    QTest::newRow("quoted blanks") << 1 << QByteArray("0=\" A \"\n") << QStringList{" A "};
    QTest::newRow("no entries") << 2 << QByteArray("") << QStringList{"line 0", "line 1"};
}

void TestFormTranslation::translateList()
{
    QFETCH(int, lines);
    QFETCH(QByteArray, entries);
    QFETCH(QStringList, expected);
    Form f(lines);
    // The value of ListBox1.Items is the name of the section holding the lines. The two spellings
    // differ in letter case on purpose of the test: section names are matched without regard to
    // it.
    writeStr("[FormTest]\nListBox1.Items=Lines Of List\n\n[lines of list]\n" + entries);
    StringContainer.TranslateForm(f.window.get());
    QCOMPARE(listLines(f), expected);
}

void TestFormTranslation::otherListsTranslated()
{
    Form f;
    // The same mechanism on two other kinds of list, a string list property and the lines of a
    // text editor. In the first, keys 1 and 0 are swapped in the file and come out in order.
    writeStr("[FormTest]\nStrHolder.Strings=FormTest.StrHolder.Strings\nMemo1.Lines=M\n"
             "[FormTest.StrHolder.Strings]\n1=Version %s\n0=Speicher\n[M]\n2=third\n");
    StringContainer.TranslateForm(f.window.get());
    QCOMPARE(f.holder->Strings, (QStringList{"Speicher", "Version %s"}));
    // n = 1: only entry 0 is read, and it is absent.
    QCOMPARE(f.memo->toPlainText(), QStringLiteral("first\nsecond"));
}

void TestFormTranslation::noFileNameRaises()
{
    Form f;
    StringContainer.SetFileName(QByteArray());
    // Both calls have the same signature, so one loop can check that translating and storing
    // refuse to work without a name and give the same message.
    for (auto call : {&TStringContainer::TranslateForm, &TStringContainer::StoreForm}) {
        try {
            (StringContainer.*call)(f.window.get());
            // Reached when the call above returned normally, which is the failure this test looks
            // for.
            QFAIL("no error without a file name");
        } catch (const EStringContainerError& e) {
            QCOMPARE(QByteArray(e.what()), QByteArray("File name is not given"));
        }
    }
    // After both refusals the form must still show its designed texts.
    QCOMPARE(f.button->toolTip(), QStringLiteral("Start play Movie (Z)"));
}

void TestFormTranslation::missingFileKeepsDesignedTexts()
{
    Form f;
    StringContainer.SetFileName(QFile::encodeName(dir_.filePath(QStringLiteral("missing.str"))));
    // A named file that does not exist is no error, unlike a missing name: the call has to return
    // normally and change nothing.
    StringContainer.TranslateForm(f.window.get());
    QCOMPARE(shown(f, "Button1.Hint"), QStringLiteral("Start play Movie (Z)"));
    QCOMPARE(listLines(f), (QStringList{"line 0", "line 1"}));
}

void TestFormTranslation::componentsInTreeOrder()
{
    Form f;
    // Qt's own parts: a scroll area's viewport and the insides of a file
    // dialog are not components; a sub-window keeps its own.
    auto* area = new QScrollArea(f.window.get());
    area->setObjectName(QStringLiteral("ScrollBox"));
    auto* inner = new QLabel(QStringLiteral("inside"));
    inner->setObjectName(QStringLiteral("LabelInside"));
    // setWidget() moves the label below the scroll area's viewport. In the expected list it
    // follows ScrollBox directly, with the viewport between them left out.
    area->setWidget(inner);
    // The window flag makes this a window of its own in spite of its parent. FormOther is expected
    // in the list, OtherButton below it is not.
    auto* other = new QWidget(f.window.get(), Qt::Window);
    other->setObjectName(QStringLiteral("FormOther"));
    auto* otherButton = new QPushButton(other);
    otherButton->setObjectName(QStringLiteral("OtherButton"));

    QStringList names;
    for (QObject* o : FormComponents(f.window.get()))
        names.append(o->objectName());
    // Parents come before their children, and siblings in the order they were made: Panel1, then
    // its Button1 and CheckBoxLoop, and after them Label1. Objects without a look, such as the
    // holder and the timer, count as well.
    QCOMPARE(names, (QStringList{"FormTest", "Panel1", "Button1", "CheckBoxLoop", "Label1", "Edit1", "ItemPlayPause",
                                 "ItemShortcuts", "ItemStop", "ListBox1", "Memo1", "StrHolder", "OpenDialog", "Timer",
                                 "ScrollBox", "LabelInside", "FormOther"}));
}

void TestFormTranslation::registrations()
{
    // A window class of its own: the caption stays in its property only.
    FormTextRegistry::instance().registerText(
        TOwnCaption::staticMetaObject, "Caption",
        {[](const QObject* o) -> std::optional<QByteArray> { return FormBytes(o->property("Caption").toString()); },
         [](QObject* o, const QByteArray& v) { o->setProperty("Caption", FormText(v)); }});
    // Made after the registration above, which is keyed to this class, so plain QWidget windows in
    // other tests keep their usual caption.
    TOwnCaption window;
    window.setObjectName(QStringLiteral("FormOwn"));
    window.setWindowTitle(QStringLiteral("Title"));
    auto* label = new QLabel(QStringLiteral("designed"), &window);
    label->setObjectName(QStringLiteral("LabelOne"));
    auto* holder = new THolder(&window);
    holder->setObjectName(QStringLiteral("Holder"));
    // One object gets a property of its own, another hides one.
    FormTextRegistry::instance().registerText(
        label, "Hint", {[](const QObject* o) -> std::optional<QByteArray> { return FormBytes(o->property("extra").toString()); },
                        [](QObject* o, const QByteArray& v) { o->setProperty("extra", FormText(v)); }});
    // Registering a list with empty accessors for this one object takes the property away from it.
    // The file offers "replaced" for it, and the holder must stay empty.
    FormTextRegistry::instance().registerList(holder, "Strings", FormListProperty{});

    writeStr("[FormOwn]\nFormOwn.Caption=Mine\nLabelOne.Hint=extra text\nLabelOne.Caption=label\n"
             "Holder.Strings=L\n[L]\n0=replaced\n");
    StringContainer.TranslateForm(&window);
    // The registered setter writes to the property alone, so Mine arrives there while the title
    // keeps its text. Under the usual handling seen in translateText(), both would have changed.
    QCOMPARE(window.property("Caption").toString(), QStringLiteral("Mine"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Title"));
    // The hint went to the place registered for this label. Its caption, for which nothing of its
    // own was registered, still takes the usual way.
    QCOMPARE(label->property("extra").toString(), QStringLiteral("extra text"));
    QCOMPARE(label->text(), QStringLiteral("label"));
    QVERIFY(holder->Strings.isEmpty());
}

void TestFormTranslation::storeWritesSections()
{
    Form f;
    // Marks an edit inside the dialog, if Qt made one. Were the dialog's inner widgets taken for
    // components, this text could turn up in the stored file.
    if (auto* inside = f.dialog->findChild<QLineEdit*>())
        inside->setText(QStringLiteral("inside the dialog"));
    // The old file mixes what must survive, a leading comment and a foreign section, with what
    // must go: the form's own section and its list sections, one of them in another letter case.
    writeStr("; kept\n[Fatal Errors]\n0=x\n[FormTest]\nOld.Caption=gone\n[FormTest.ListBox1.Items]\n5=gone\n"
             "[formtest.memo1.lines]\n9=gone\n");
    StringContainer.StoreForm(f.window.get());
    // Compares the whole file byte for byte. Empty texts leave no line, which is why Panel1, Edit1
    // and StrHolder.Comment are missing. Each list is written as a reference to a section named
    // after form, component and property, with its lines numbered from 0.
    QCOMPARE(readAll(str_),
             QByteArray("; kept\n[Fatal Errors]\n0=x\n\n"
                        "[FormTest]\n"
                        "FormTest.Caption=Test Window\n"
                        "Button1.Caption=&Play\n"
                        "Button1.Hint=Start play Movie (Z)\n"
                        "CheckBoxLoop.Caption=&Loop\n"
                        "Label1.Caption=Title\n"
                        "ItemPlayPause.Caption=&Play/Pause\n"
                        "ItemPlayPause.Hint=Can not find/play file \"%s\"\n"
                        "ItemShortcuts.Caption=&Shortcuts\n"
                        "ItemStop.Caption=&Stop\n"
                        "ListBox1.Items=FormTest.ListBox1.Items\n"
                        "Memo1.Lines=FormTest.Memo1.Lines\n"
                        "StrHolder.Strings=FormTest.StrHolder.Strings\n"
                        "OpenDialog.Title=Open movie\n"
                        "OpenDialog.DefaultExt=mls\n"
                        "\n[FormTest.ListBox1.Items]\n0=line 0\n1=line 1\n"
                        "\n[FormTest.Memo1.Lines]\n0=first\n1=second\n"
                        "\n[FormTest.StrHolder.Strings]\n0=Memory\n1=version %s\n"));
}

void TestFormTranslation::storeThenTranslateRoundTrip()
{
    Form designed;
    // Blanks at the ends and quotes, here and in the comment below, are what a plain key=value
    // line would lose; storing has to write them so that reading gives the same text.
    designed.label->setText(QStringLiteral("  blanks and \"quotes\"  "));
    designed.edit->setInputMask(QStringLiteral("99:99:99"));
    designed.holder->Comment = QStringLiteral("'quoted'");
    // Starts from an empty file, so that whatever is read back later was written by this store.
    writeStr("");
    StringContainer.StoreForm(designed.window.get());

    // Unchanged: translating from what was stored changes nothing.
    const QStringList props{"FormTest.Caption", "Button1.Caption", "Button1.Hint", "CheckBoxLoop.Caption",
                            "Label1.Caption", "ItemPlayPause.Caption", "ItemPlayPause.Hint", "ItemShortcuts.Caption",
                            "ItemStop.Caption", "OpenDialog.Title", "OpenDialog.DefaultExt", "StrHolder.Comment",
                            "Edit1.Text"};
    // The texts as they stand before translating, taken from the widgets and not from literals.
    // Both comparisons below use them.
    QMap<QString, QString> before;
    for (const QString& p : props)
        before[p] = shown(designed, p.toUtf8());
    // Taken as the edit itself reports it, since the later comparisons ask the edit in the same
    // way.
    const QString mask = designed.edit->inputMask();
    StringContainer.TranslateForm(designed.window.get());
    for (const QString& p : props)
        QCOMPARE(shown(designed, p.toUtf8()), before[p]);
    QCOMPARE(designed.edit->inputMask(), mask);

    // A fresh form with other texts takes the stored ones back.
    Form changed(1);
    changed.button->setText(QStringLiteral("changed"));
    changed.action->setStatusTip(QString());
    changed.holder->Strings = {QStringLiteral("x")};
    changed.memo->setPlainText(QString());
    changed.dialog->setWindowTitle(QStringLiteral("changed"));
    StringContainer.TranslateForm(changed.window.get());
    for (const QString& p : props) {
        // The text of the edit is left out for the second form; there the input mask is compared
        // instead, which the fresh edit did not have before translating.
        if (p != "Edit1.Text")
            QCOMPARE(shown(changed, p.toUtf8()), before[p]);
    }
    QCOMPARE(changed.edit->inputMask(), mask);
    QCOMPARE(listLines(changed), (QStringList{"line 0", "line 1"}));
    QCOMPARE(changed.holder->Strings, designed.holder->Strings);
    QCOMPARE(changed.memo->toPlainText(), QStringLiteral("first\nsecond"));
}

void TestFormTranslation::storeFailuresNameTheFile()
{
    Form f;
    const QByteArray before = "[FormTest]\nButton1.Caption=kept\n";
    writeStr(before);
    // A value takes one line in the file, so a text with a line break cannot be stored under its
    // key.
    f.label->setText(QStringLiteral("two\nlines"));
    try {
        StringContainer.StoreForm(f.window.get());
        QFAIL("a line break was written");
    } catch (const Exception& e) {
        // The message must lead to the cause by naming both the file and the component's property.
        QVERIFY2(QByteArray(e.what()).contains(str_), e.what());
        QVERIFY2(QByteArray(e.what()).contains("Label1.Caption"), e.what());
    }
    // A failed store may not leave half a file: the old content, with the caption "kept", is still
    // there in full.
    QCOMPARE(readAll(str_), before);

    // Takes the first cause away, so that the next failure can come from the path alone.
    f.label->setText(QStringLiteral("one line"));
    const QByteArray nowhere = QFile::encodeName(dir_.filePath(QStringLiteral("no/folder/x.str")));
    StringContainer.SetFileName(nowhere);
    try {
        StringContainer.StoreForm(f.window.get());
        QFAIL("a file in a missing folder was written");
    } catch (const Exception& e) {
        // With the system's reason.
        QCOMPARE(QByteArray(e.what()), "Cannot write file " + nowhere + ": " + SystemReason(ENOENT));
    }
}

// Each row gives a damaged or extreme file with the hint and the list lines expected after it.
// None of them may raise an error.
void TestFormTranslation::brokenFilesKeepDesignedTexts_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("hint");        // Button1.Hint afterwards
    QTest::addColumn<QStringList>("lines");   // ListBox1 afterwards

    const QStringList designed{"line 0", "line 1"};
    QByteArray garbage(64 * 1024, '\0');
    // The same bytes on each run: 13 for i = 0, then (7919 + 13) % 251 = 151 for i = 1. Because
    // 251 is prime and does not divide 7919, the values 0 to 250 all occur, among them line ends,
    // brackets and equals signs.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) % 251);
    QTest::newRow("binary garbage") << garbage << QStringLiteral("Start play Movie (Z)") << designed;
    QTest::newRow("garbage around a valid key")
        << garbage + "\n[FormTest]\n\x01\x02\n[[[\nButton1.Hint=ok\n" + garbage.left(1000)
        << QStringLiteral("ok") << designed;
    // Long values are cut to 1023 characters, in a text and in a list entry alike. The list
    // section has one entry, so the second designed line stays.
    QTest::newRow("1 MB line")
        << "[FormTest]\nButton1.Hint=" + QByteArray(1024 * 1024, 'h') + "\nListBox1.Items=L\n[L]\n0=" + QByteArray(1024 * 1024, 'l')
        << QString(1023, QLatin1Char('h')) << QStringList{QString(1023, QLatin1Char('l')), "line 1"};
    QTest::newRow("no final line end") << QByteArray("[FormTest]\nButton1.Hint=end") << QStringLiteral("end") << designed;
    QTest::newRow("duplicates: first wins")
        << QByteArray("[FormTest]\nButton1.Hint=one\nbutton1.hint=two\n[FORMTEST]\nListBox1.Items=L\n")
        << QStringLiteral("one") << designed;
    QTest::newRow("list section missing")
        << QByteArray("[FormTest]\nListBox1.Items=Nowhere\n") << QStringLiteral("Start play Movie (Z)") << designed;
    // The form's section serves as the list section here. It holds one entry, so n = 1, and key 0
    // is not in it; the list stays as designed.
    QTest::newRow("list named after itself")
        << QByteArray("[FormTest]\nListBox1.Items=FormTest\n") << QStringLiteral("Start play Movie (Z)") << designed;
    QByteArray big = "[FormTest]\nListBox1.Items=Big\n[Big]\n";
    QStringList bigLines;
    for (int i = 0; i < 10000; ++i) {
        big += QByteArray::number(i) + "=L" + QByteArray::number(i) + "\n";
        // Counting each key name with one separator, keys 0 to 1859 take 10*2 + 90*3 + 900*4 +
        // 860*5 = 8190 bytes; the next four-digit key would make it 8195. The remaining entries
        // are expected to be dropped, not to fail.
        if (i < 1860)   // as many keys as the key-name buffer holds
            bigLines.append(QStringLiteral("L%1").arg(i));
    }
    QTest::newRow("list section of 10,000 keys") << big << QStringLiteral("Start play Movie (Z)") << bigLines;
}

void TestFormTranslation::brokenFilesKeepDesignedTexts()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, hint);
    QFETCH(QStringList, lines);
    Form f;
    writeStr(file);
    StringContainer.TranslateForm(f.window.get());
    QCOMPARE(f.button->toolTip(), hint);
    QCOMPARE(listLines(f), lines);
    // No row names the label, so its text shows that damage in the file does not reach other
    // components.
    QCOMPARE(f.label->text(), QStringLiteral("Title"));
}

// Makes the application object that widgets need before a Form can exist, then runs the private
// slots in the order they are declared.
QTEST_MAIN(TestFormTranslation)
#include "test_formtranslation.moc"
