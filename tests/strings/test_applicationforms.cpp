// The program's own windows through the strings file: the main window's
// designed keys, and a store/translate round trip of every window.
#include "app/appforms.h"
#include "main/formmain.h"
#include "strings/stringcontainer.h"
#include "strings/ui/formtextregistry.h"

#include "testsupport.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Snapshot {
    QMap<QString, QByteArray> texts;
    QMap<QString, QList<QByteArray>> lists;
};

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
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("data"))));
        str_ = QFile::encodeName(dir_.filePath(QStringLiteral("merlodisc.str")));
        StringContainer.SetFileName(str_);
        CreateApplicationForms();
        QVERIFY(FormMain);
    }
    void cleanupTestCase() { DestroyApplicationForms(); }

    void translateMainWindow()
    {
        const QString caption = FormMain->Caption();
        const QString playHint = FormMain->BitBtnPlay->toolTip();
        writeStr("[FORMMAIN]\nFormMain.Caption=Videospieler\nformmain.name=Other\nbitbtnplay.HINT=Abspielen (Z)\n"
                 "ItemPlayPause.Hint=Datei \"%s\" fehlt\n");
        StringContainer.TranslateForm(FormMain);
        QCOMPARE(FormMain->Caption(), QStringLiteral("Videospieler"));
        QCOMPARE(FormMain->objectName(), QStringLiteral("FormMain"));
        QCOMPARE(FormMain->BitBtnPlay->toolTip(), QStringLiteral("Abspielen (Z)"));
        QCOMPARE(FormMain->ItemPlayPause->statusTip(), QStringLiteral("Datei \"%s\" fehlt"));

        writeStr("[FormMain]\nFormMain.Caption=" + caption.toUtf8() + "\nBitBtnPlay.Hint=" + playHint.toUtf8() + "\n");
        StringContainer.TranslateForm(FormMain);
        QCOMPARE(FormMain->Caption(), caption);
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("index");
        const QList<QWidget*> forms = ApplicationForms();
        for (int i = 0; i < forms.size(); ++i)
            QTest::newRow(forms[i]->objectName().toUtf8().constData()) << i;
    }
    void roundTrip()
    {
        QFETCH(int, index);
        QWidget* form = ApplicationForms().at(index);
        writeStr("");
        const Snapshot designed = snapshot(form);
        StringContainer.StoreForm(form);
        StringContainer.TranslateForm(form);
        Snapshot after = snapshot(form);
        QCOMPARE(after.texts, designed.texts);
        QCOMPARE(after.lists, designed.lists);

        changeAll(form);
        StringContainer.TranslateForm(form);
        after = snapshot(form);
        QCOMPARE(after.texts, designed.texts);
        QCOMPARE(after.lists, designed.lists);
    }
};

QTEST_MAIN(TestApplicationForms)
#include "test_applicationforms.moc"
