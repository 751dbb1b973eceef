#pragma once
// The main window on the scripted device with the Movie List Editor and the
// Edit Movie Link dialog beside it, as the program creates them; file
// dialogs answered by the test.
#include "../player/playerfixture.h"

#include "app/appforms.h"
#include "movielist/formedit.h"
#include "movielist/formmovielist.h"
#include "platform/settings.h"
#include "strings/stringcontainer.h"
#include "widgets/filedialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QtTest>

#include <functional>
#include <memory>

// What keeps a window's captions from being read whole: a button whose
// caption is wider than the room its style draws it in, a check box
// narrower than its caption, a button over another control or reaching out
// of its panel or window. Empty when every caption shows.
inline QStringList CutCaptions(QWidget* window)
{
    QStringList faults;
    const QRect inWindow = window->rect();
    auto windowRect = [window](const QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        if (b->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
        const int text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width();
        if (text > room.width())
            faults << QStringLiteral("%1 \"%2\" needs %3 pixels, has %4").arg(b->objectName(), b->text()).arg(text).arg(room.width());
        if (!b->parentWidget()->rect().contains(b->geometry()))
            faults << QStringLiteral("%1 reaches out of %2").arg(b->objectName(), b->parentWidget()->objectName());
        if (!inWindow.contains(windowRect(b)))
            faults << QStringLiteral("%1 reaches out of the window").arg(b->objectName());
        for (QObject* o : b->parentWidget()->children()) {
            auto* other = qobject_cast<QWidget*>(o);
            if (other && other != b && !other->isWindow() && !other->isHidden() && other->geometry().intersects(b->geometry()))
                faults << QStringLiteral("%1 lies over %2").arg(b->objectName(), other->objectName());
        }
    }
    for (QCheckBox* c : window->findChildren<QCheckBox*>())
        if (c->width() < c->sizeHint().width())
            faults << QStringLiteral("%1 \"%2\" needs %3 pixels, has %4").arg(c->objectName(), c->text()).arg(c->sizeHint().width()).arg(c->width());
    return faults;
}

// Windows made while a strings file is the program's: the texts a
// translator gave, or the designed ones with no file.
struct StringsFileInForce {
    QByteArray before = StringContainer.FileName();
    explicit StringsFileInForce(const QByteArray& file) { StringContainer.SetFileName(file); }
    ~StringsFileInForce() { StringContainer.SetFileName(before); }
};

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
