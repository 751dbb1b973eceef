// The editor's list box over a list too large to lay out at once: it is laid
// out between turns of the event loop, and an entry chosen before its place
// was laid out is still scrolled into view.
#include "model/movielistmodel.h"
#include "movielist/movielistbox.h"
#include "testsupport.h"

#include <QScrollBar>
#include <QtTest>

class TestLargeListView : public QObject {
    Q_OBJECT

private slots:
    void farEntryIsScrolledToOnceLaidOut_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown") << true;
        QTest::newRow("hidden, then shown") << false;
    }
    void farEntryIsScrolledToOnceLaidOut()
    {
        QFETCH(bool, shown);
        const int entries = 3 * TMovieListBox::LayoutBatch + 7;
        QTemporaryDir dir;
        const QByteArray list = QFile::encodeName(dir.path()) + "/large.mls";
        QByteArray text;
        for (int i = 0; i < entries; ++i)
            text += "\"/movies/movie " + QByteArray::number(i) + ".mpg\"\r\n";
        writeTestFile(list, text);
        MovieListModel model;
        model.AddMovies({list}, false);
        QCOMPARE(model.MovieCount(), entries);

        QWidget window;
        window.resize(300, 200);
        auto* titles = new TMovieTitles(&window);
        titles->setSource(&model);
        auto* box = new TMovieListBox(&window, titles);
        box->setGeometry(0, 0, 300, 200);
        if (shown) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        box->reload();
        const int far = entries - 5;
        box->setItemIndex(far);
        QCOMPARE(box->ItemIndex(), far);
        if (!shown) {
            QTest::qWait(200);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        QTRY_VERIFY_WITH_TIMEOUT(box->viewport()->rect().contains(box->ItemRect(far).center()), 10000);
        QCOMPARE(box->verticalScrollBar()->maximum() > 0, true);
        // Near the start, as well.
        box->setItemIndex(3);
        QTRY_VERIFY_WITH_TIMEOUT(box->viewport()->rect().contains(box->ItemRect(3).center()), 10000);
    }
};

QTEST_MAIN(TestLargeListView)
#include "test_largelistview.moc"
