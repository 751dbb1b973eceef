#pragma once
// The main window on the scripted device with the Movie List Editor and the
// Edit Movie Link dialog beside it, as the program creates them; file
// dialogs answered by the test.
#include "../player/playerfixture.h"

#include "app/appforms.h"
#include "movielist/formedit.h"
#include "movielist/formmovielist.h"
#include "platform/settings.h"
#include "widgets/filedialogs.h"

#include <QDialog>
#include <QDir>
#include <QtTest>

// A dialog that a test answers inside the dialog's own loop is closed
// however the answer ends, a failed check included.
struct ClosedAfter {
    QDialog* dialog;
    ~ClosedAfter()
    {
        if (dialog->isVisible())
            dialog->reject();
    }
};

struct EditorFixture : PlayerFixture {
    TFormMovieList* editor = nullptr;
    TFormEdit* edit = nullptr;
    QByteArray startDir;

    static void initTestCase() { PlayerFixture::initTestCase(); }

    void init()
    {
        startDir = QFile::encodeName(QDir::currentPath());
        // Each test starts from no stored placement and no stored Linked.
        QFile::remove(settingsFile());
        PlayerFixture::init();
        editor = new TFormMovieList(player);
        FormMovieList = editor;
        edit = new TFormEdit(player, [this] { return editor->SelectedIndex(); });
        FormEdit = edit;
        ConnectApplicationForms(form, editor, nullptr, edit, nullptr);
    }

    void cleanup()
    {
        TFileDialog::setHook({});
        FormEdit = nullptr;
        delete edit;
        FormMovieList = nullptr;
        delete editor;
        PlayerFixture::cleanup();
        QDir::setCurrent(QFile::decodeName(startDir));
    }

    // The editor shown, active and drawn, with the list box focused.
    void showEditor()
    {
        editor->show();
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        editor->ListBoxMovies->setFocus();
    }

    // n existing movie files m0.mpg ... in the test folder.
    QList<QByteArray> files(int n)
    {
        QList<QByteArray> paths;
        for (int i = 0; i < n; ++i)
            paths << file(QByteArray("m").append(QByteArray::number(i)).append(".mpg").constData());
        return paths;
    }

    // The list's titles in order.
    QStringList titles() const
    {
        QStringList t;
        for (int i = 0; i < player->Movies().MovieCount(); ++i)
            t << QString::fromLocal8Bit(player->Movies().GetMovieField(i, mfTitle));
        return t;
    }

    // A user's click on item i of the list.
    void clickItem(int i)
    {
        QTest::mouseClick(editor->ListBoxMovies->viewport(), Qt::LeftButton, {},
                          editor->ListBoxMovies->ItemRect(i).center());
    }

    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(editor->ListBoxMovies, Qt::Key(k), mods);
    }

    // Answers the next file dialogs with these names (none: cancelled).
    void answerDialogs(const QList<QByteArray>& names)
    {
        TFileDialog::setHook([names](TFileDialog& d) {
            if (names.isEmpty())
                return false;
            d.Files = names;
            d.FileName = names.first();
            return true;
        });
    }
};
