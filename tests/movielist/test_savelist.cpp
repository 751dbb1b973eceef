// The editor's lists of other players: Save as... writes the kind the
// filter or the typed extension chooses, with the option "Paths relative to
// the list" that the window keeps; Add from... offers them and says what it
// left out, once.
#include "editorfixture.h"

#include "model/moviepaths.h"
#include "movielist/savelistdialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

namespace {
// A file that cannot be opened gives a marker rather than an empty array, so a save that wrote
// nothing shows as <unreadable> in the failed comparison.
QByteArray readAll(const QByteArray& path)
{
    QFile f(QFile::decodeName(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}
} // namespace

// Each slot starts from the same two movies, one below the list's folder and one outside it, which
// is what tells relative from absolute writing. kindByFilterOrExtension answers the save by a hook
// and so tests the writing alone; saveWithTheDialog drives the real dialog, for what only that
// shows: the option box, the added extension and cancelling.
class TestSaveList : public QObject {
    Q_OBJECT
    EditorFixture f;

    TFormMovieList* editor() const { return f.editor; }
    // The blank in the name tells the kinds of escaping apart: XSPF writes it as %20, M3U8 and the
    // editor's own list keep it.
    QByteArray folder() const { return QFile::encodeName(f.dir->path()) + "/my lists"; }

    // The real dialog, answered as a user would: the filter, the option and
    // a name typed without an extension.
    void saveWithTheDialog(TFormMovieList* window, const QString& filter, std::optional<bool> relative, const QString& name,
                           bool* optionWasTicked = nullptr)
    {
        // Shows that the lambda got as far as setting the option. A failed check in there returns
        // from the lambda only, not from this method.
        bool answered = false;
        // Queued before the click, because ButtonSaveAsClick comes back only when the dialog is
        // closed; the lambda runs in the dialog's own event loop. That is also why it may capture
        // the locals by reference.
        QTimer::singleShot(0, window, [&] {
            auto* dialog = window->findChild<QFileDialog*>();
            QVERIFY(dialog);
            // Stands before the remaining checks so that their early returns also close the
            // dialog; otherwise the click below would never come back.
            ClosedAfter closed{dialog};
            auto* option = dialog->findChild<QCheckBox*>(QStringLiteral("CheckBoxRelative"));
            QVERIFY(option);
            QCOMPARE(option->text(), QStringLiteral("Paths relative to the list"));
            // Read before the option is set further down, so the caller learns what the window had
            // restored and not what this call chose.
            if (optionWasTicked)
                *optionWasTicked = option->isChecked();
            dialog->setDirectory(QFile::decodeName(folder()));
            if (!filter.isEmpty()) {
                QVERIFY2(dialog->nameFilters().contains(filter), qPrintable(dialog->nameFilters().join(QLatin1Char('|'))));
                dialog->selectNameFilter(filter);
                // selectNameFilter does not send the signal that a user's choice in the box sends,
                // so it is sent by hand for whoever listens to it.
                emit dialog->filterSelected(filter);
            }
            if (relative)
                option->setChecked(*relative);
            answered = true;
            if (name.isEmpty())
                return;   // cancelled as the dialog closes
            // This is the object name of the line edit in Qt's own dialog; a native file dialog
            // has no such child.
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            edit->setText(name);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        window->ButtonSaveAsClick();
        QVERIFY(answered);
    }

private slots:
    static void initTestCase() { EditorFixture::initTestCase(); }
    void init()
    {
        f.init();
        QVERIFY(QDir().mkpath(QFile::decodeName(folder())));
        f.load({folder() + "/sub dir/a b.mpg", "/elsewhere/c.mpg"});
        // The comma and the quotes must reach the #EXTINF line of an M3U8 unchanged, though a
        // comma also ends the length there.
        f.player->Movies().SetMovieField(0, mfTitle, "The A, \"b\"");
        // Comes out as start-time=5 in both playlist kinds.
        f.player->Movies().SetMovieField(0, mfStart, " 0:00:05");
        f.showEditor();
    }
    void cleanup() { f.cleanup(); }

    void kindByFilterOrExtension_data()
    {
        // Counted from 1: the editor's list, XSPF, M3U8, all files. A known extension wins over
        // the filter, so d.m3u under filter 2 is written as M3U; with none, or an unknown one such
        // as c.txt, the filter decides.
        QTest::addColumn<int>("filterIndex");   // as the dialog left it
        QTest::addColumn<QByteArray>("name");   // as the user gave it
        QTest::addColumn<QByteArray>("head");   // of what was written
        QTest::newRow("XSPF typed, list filter") << 1 << QByteArray("a.xspf") << QByteArray("<?xml");
        QTest::newRow("XSPF filter") << 2 << QByteArray("b") << QByteArray("<?xml");
        QTest::newRow("M3U8 filter, other extension") << 3 << QByteArray("c.txt") << QByteArray("#EXTM3U\n");
        QTest::newRow("M3U typed, XSPF filter") << 2 << QByteArray("d.m3u") << QByteArray("#EXTM3U\n");
        QTest::newRow("list typed, M3U8 filter") << 3 << QByteArray("e.mls") << QByteArray("\"");
        QTest::newRow("all files") << 4 << QByteArray("f.list") << QByteArray("\"");
    }
    void kindByFilterOrExtension()
    {
        QFETCH(int, filterIndex);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, head);
        const QByteArray target = folder() + '/' + name;
        TFileDialog::setHook([&](TFileDialog& d) {
            // The name is used as the hook gives it: the row with plain "b" is read back as "b",
            // without an added .xspf.
            d.FileName = target;
            d.Files = {target};
            d.FilterIndex = filterIndex;
            return true;
        });
        f.key(Qt::Key_F2);
        const QByteArray written = readAll(target);
        QVERIFY2(written.startsWith(head), written.constData());
        // The designed save stays as it was: absolute.
        QVERIFY2(written.contains("/my%20lists/sub%20dir/a%20b.mpg") || written.contains("/my lists/sub dir/a b.mpg"),
                 written.constData());
    }

    void theDialogsFilterAndOptionAreTakenAndKept()
    {
        // The XSPF filter names the file typed without an extension, and
        // the option writes the entries under the list's folder relative.
        saveWithTheDialog(editor(), QStringLiteral("XSPF playlists (*.xspf)"), true, QStringLiteral("evening"));
        const QByteArray xspf = readAll(folder() + "/evening.xspf");
        QVERIFY2(xspf.contains("<location>sub%20dir/a%20b.mpg</location>"), xspf.constData());
        QVERIFY2(xspf.contains("<location>file:///elsewhere/c.mpg</location>"), xspf.constData());
        QVERIFY2(xspf.contains("<vlc:option>start-time=5</vlc:option>"), xspf.constData());
        // No value is passed for the option, so the relative "sub dir/a b.mpg" below shows that
        // the tick of the first save still holds.
        saveWithTheDialog(editor(), QStringLiteral("M3U8 playlists (*.m3u8)"), {}, QStringLiteral("night"));
        QCOMPARE(readAll(folder() + "/night.m3u8"), QByteArray("#EXTM3U\n#EXTINF:-1,The A, \"b\"\n"
                                                               "#EXTVLCOPT:start-time=5\nsub dir/a b.mpg\n"
                                                               "/elsewhere/c.mpg\n"));

        // The option is the window's: kept when it closes, there at the
        // next run, and left alone by a cancelled dialog.
        editor()->close();
        TFormMovieList next(f.player);
        next.show();
        QVERIFY(next.SaveDialog->RelativePaths());
        bool ticked = false;
        // Unticks the box and then cancels, as the name is empty. The box must have come up
        // ticked, and the window must still say relative afterwards.
        saveWithTheDialog(&next, {}, false, {}, &ticked);
        QVERIFY(ticked);
        QVERIFY(next.SaveDialog->RelativePaths());
        saveWithTheDialog(&next, {}, false, QStringLiteral("absolute"));
        QVERIFY(!next.SaveDialog->RelativePaths());
        QVERIFY(readAll(folder() + "/absolute.mls").startsWith('"' + folder() + "/sub dir/a b.mpg\""));
        next.close();
        TFormMovieList third(f.player);
        third.show();
        QVERIFY(!third.SaveDialog->RelativePaths());
    }

    void addFromOffersPlaylistsAndTellsWhatItLeftOut()
    {
        const QByteArray m3u = folder() + "/radio and more.m3u";
        // The two network addresses make the 2 in the message. local.mpg is resolved against the
        // list's folder and becomes movie 2, behind the two that init() loaded.
        writeTestFile(m3u, "http://radio.example/a\nrtsp://cam.example/b\nlocal.mpg\n");
        const QByteArray xspf = folder() + "/broken.xspf";
        // Breaks off inside the second track: x.mpg is complete by then and is still added, as
        // movie 3.
        writeTestFile(xspf, "<playlist xmlns=\"http://xspf.org/ns/0/\"><trackList><track><location>x.mpg</location>"
                            "</track><track>");
        f.answerDialogs({m3u, xspf});
        f.key(Qt::Key_Insert);
        QCOMPARE(f.player->Movies().MovieCount(), 4);
        QCOMPARE(f.player->Movies().GetMovieField(2, mfFile), folder() + "/local.mpg");
        QCOMPARE(f.player->Movies().GetMovieField(3, mfFile), folder() + "/x.mpg");
        // One message for the add, naming each list.
        QCOMPARE(f.boxTexts(),
                 QStringList{QStringLiteral("Entries left out of \"%1\": 2 (each names a network address, a folder, "
                                            "another list or nothing that can be played here)\n\"%2\" could not be read "
                                            "to its end: it is damaged, it is no playlist, or it declares a document "
                                            "type, which a playlist has no need of. The entries before that point were "
                                            "added.")
                                 .arg(QFile::decodeName(m3u), QFile::decodeName(xspf))});
    }
};

QTEST_MAIN(TestSaveList)
#include "test_savelist.moc"
