// The About entry of the main window's system menu: its place, a translated
// caption, and what choosing it opens.
#include "about/formabout.h"
#include "app/appforms.h"
#include "playerwindow.h"
#include "widgets/systemmenu.h"
#include "strings/stringcontainer.h"
#include "testsupport.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Runs the real main window with a string file written for the test, then picks entries of its
// system menu by number and watches the shared FormAbout.
class TestSystemMenu : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase() { isolateUserFolders(); }

    void translatedEntryOpensTheAboutWindow()
    {
        const QByteArray str = QFile::encodeName(dir.path()) + "/player.str";
        // The bytes C3 9C are UTF-8 for U+00DC. The & behind them also ends the hex escape, which
        // a b would have lengthened.
        writeTestFile(str, "[FormMain]\r\nItemAbout.Caption=\xc3\x9c&ber das Programm\r\n");
        StringContainer.SetFileName(str);
        PlayerWindow w;
        w.make();
        w.player->StopTimers();
        TFormMain& form = *w.form;
        auto* systemMenu = form.findChild<SystemMenu*>();
        QVERIFY(systemMenu);
        FormAbout = new TFormAbout();
        ConnectApplicationForms(&form, nullptr, nullptr, nullptr, FormAbout);
        const QStringList texts = systemMenu->texts();
        // value() gives an empty string past the end too, so only the check at 6 proves that the
        // list reaches this far.
        QCOMPARE(texts.value(5), QString());
        QCOMPARE(texts.value(6), QStringLiteral("\u00dc&ber das Programm\tF1"));

        form.show();
        bool shownModal = false;
        QString memory;
        // Queued before trigger(1), which holds control while the window is modal: the shot runs
        // inside that loop, and its accept() lets trigger return.
        QTimer::singleShot(0, FormAbout, [&] {
            shownModal = FormAbout->isVisible() && QApplication::activeModalWidget() == FormAbout;
            memory = FormAbout->LabelMemFree->text();
            FormAbout->accept();
        });
        systemMenu->trigger(1);
        QVERIFY(shownModal);
        QVERIFY(memory.endsWith(QStringLiteral(" KB")));
        QVERIFY(!FormAbout->isVisible());
        // Another identifier is no About command.
        QTimer::singleShot(0, FormAbout, [&] { FormAbout->reject(); });
        shownModal = false;
        systemMenu->trigger(2);
        QVERIFY(!FormAbout->isVisible());
        // FormAbout is the context of the second shot, so deleting it drops the shot if still
        // pending.
        delete FormAbout;
        FormAbout = nullptr;
        StringContainer.SetFileName({});
    }
};

QTEST_MAIN(TestSystemMenu)
#include "test_systemmenu.moc"
