// Where pictures go, worked out without a window: the picture rectangle and
// its bands, the tile cells, and the sizes of the scale commands.
#include "widgets/picturegeometry.h"
#include "model/videoscale.h"

#include <QtTest>

namespace {
// Right and bottom are exclusive here, unlike QRect's own right() and bottom(): edges(0, 12, 352,
// 276) is 352 wide and 264 high, and neighbours share an edge value without overlapping.
QRect edges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}
} // namespace

// Each slot runs once per row of the _data slot of the same name. QTEST compares a result with the
// row's column of that name, so a renamed column must be renamed in both.
class TestDisplayGeometry : public QObject {
    Q_OBJECT
private slots:
    void pictureRect_data()
    {
        QTest::addColumn<QSize>("control");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<bool>("center");
        QTest::addColumn<bool>("aspect");
        QTest::addColumn<QRect>("rect");
        // Lists compare by position, so the order of the bands counts: left before right, top
        // before bottom, and the side bands first.
        QTest::addColumn<QList<QRect>>("bands");
        const QSize page(352, 288);
        // Full width gives a height of 352 * 300 / 400 = 264; the 24 rows left over split into 12
        // above and 12 below.
        QTest::newRow("wider: bands above and below") << page << QSize(400, 300) << true << true << true
            << edges(0, 12, 352, 276) << QList<QRect>{edges(0, 0, 352, 12), edges(0, 276, 352, 288)};
        // Full height gives a width of 288 * 200 / 400 = 144, and (352 - 144) / 2 = 104 is left on
        // each side.
        QTest::newRow("taller: bands left and right") << page << QSize(200, 400) << true << true << true
            << edges(104, 0, 248, 288) << QList<QRect>{edges(0, 0, 104, 288), edges(248, 0, 352, 288)};
        QTest::newRow("same aspect: no bands") << page << QSize(176, 144) << true << true << true
            << edges(0, 0, 352, 288) << QList<QRect>{};
        // The expected width is 352, one more than the control. That fits a half width of 175.5
        // rounded to 176 and laid off both sides of the middle 175: from -1 to 351.
        QTest::newRow("odd width: starts at -1, no band") << QSize(351, 288) << QSize(351, 288) << true << false << true
            << edges(-1, 0, 351, 288) << QList<QRect>{};
        QTest::newRow("stretch without aspect fills") << page << QSize(400, 300) << true << false << false
            << edges(0, 0, 352, 288) << QList<QRect>{};
        // A width of 0 has no aspect ratio to keep, so the whole control is expected although
        // aspect is set.
        QTest::newRow("zero-width picture fills") << page << QSize(0, 300) << true << false << true
            << edges(0, 0, 352, 288) << QList<QRect>{};
        // (352 - 401) / 2 is -24.5 and must become -24; rounding down would give -25. The right
        // edge is then -24 + 401 = 377.
        QTest::newRow("centred larger: truncated toward zero") << page << QSize(401, 300) << false << true << false
            << edges(-24, -6, 377, 294) << QList<QRect>{};
        // (100 - 40) / 2 and (80 - 20) / 2 are both 30. The side bands are only as high as the
        // picture and the others only as wide, so the corners belong to no band.
        QTest::newRow("centred smaller: four bands with aspect") << QSize(100, 80) << QSize(40, 20) << false << true << true
            << edges(30, 30, 70, 50)
            << QList<QRect>{edges(0, 30, 30, 50), edges(70, 30, 100, 50), edges(30, 0, 70, 30), edges(30, 50, 70, 80)};
        // Space stays free to the right and below, yet a picture in the corner is expected to have
        // no bands.
        QTest::newRow("natural size at the origin") << page << QSize(40, 20) << false << false << false
            << edges(0, 0, 40, 20) << QList<QRect>{};
        QTest::newRow("empty control: no fault") << QSize(0, 0) << QSize(40, 20) << true << false << true
            << edges(0, 0, 0, 0) << QList<QRect>{};
        // The exact width would be 400 / 300 = 1.33. Two pixels are expected, one on each side of
        // the middle 176.
        QTest::newRow("one-pixel-high control") << QSize(352, 1) << QSize(400, 300) << true << false << true
            << edges(175, 0, 177, 1) << QList<QRect>{edges(0, 0, 175, 1), edges(177, 0, 352, 1)};
    }
    void pictureRect()
    {
        QFETCH(QSize, control);
        QFETCH(QSize, picture);
        QFETCH(bool, stretch);
        QFETCH(bool, center);
        QFETCH(bool, aspect);
        // The braces fill the options by position: stretch, center, aspect. All three are bool, so
        // a swap would still compile.
        const QRect r = calcPictureRect(control, picture, {stretch, center, aspect});
        QTEST(r, "rect");
        // The bands are worked out from the rectangle and the control alone; the flags act on them
        // only through r.
        QTEST(aspectBands(r, control), "bands");
    }

    void tiles_data()
    {
        QTest::addColumn<QRect>("clip");
        QTest::addColumn<QSize>("tile");
        QTest::addColumn<QList<QPoint>>("origins");
        // Origins run row by row. Columns 0 to 2 cover x up to 70 and rows 0 and 1 cover y up to
        // 50; tiles start on the grid from 0, not at the clip's corner.
        QTest::newRow("32x32 in (10,10,70,50)") << edges(10, 10, 70, 50) << QSize(32, 32)
            << QList<QPoint>{{0, 0}, {32, 0}, {64, 0}, {0, 32}, {32, 32}, {64, 32}};
        QList<QPoint> rows;
        for (int y = 10; y < 50; ++y)
            rows.append({0, y});
        QTest::newRow("1 pixel high: every row") << edges(10, 10, 70, 50) << QSize(100, 1) << rows;
        // The right edge 64 is exclusive, so the cell that starts there is not touched.
        QTest::newRow("clip on cell edges") << edges(32, 0, 64, 32) << QSize(32, 32) << QList<QPoint>{{32, 0}};
        // -10 / 32 has to round down to column -1. Truncated to 0, it would leave x from -10 to 0
        // without a tile.
        QTest::newRow("left of the origin") << edges(-10, 0, 5, 5) << QSize(32, 32) << QList<QPoint>{{-32, 0}, {0, 0}};
        QTest::newRow("empty clip") << edges(10, 10, 10, 50) << QSize(32, 32) << QList<QPoint>{};
        // A tile width of 0 must give no cells instead of a division by zero.
        QTest::newRow("empty tile") << edges(10, 10, 70, 50) << QSize(0, 32) << QList<QPoint>{};
    }
    void tiles()
    {
        QFETCH(QRect, clip);
        QFETCH(QSize, tile);
        const TileCells cells = tileCells(clip, tile);
        QList<QPoint> origins;
        for (int row = cells.firstRow; row < cells.endRow; ++row)
            for (int column = cells.firstColumn; column < cells.endColumn; ++column)
                origins.append(cells.origin(column, row));
        QTEST(origins, "origins");
        // count() must agree with the number of cells that the half-open row and column ranges
        // really visit.
        QCOMPARE(cells.count(), qint64(origins.size()));
    }

    void scaleSizes_data()
    {
        QTest::addColumn<QSize>("video");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QSize>("page");
        QTest::newRow("352x288 at 150%") << QSize(352, 288) << 150 << QSize(528, 432);
        QTest::newRow("352x240 at 75%") << QSize(352, 240) << 75 << QSize(264, 180);
        // 80.5 and 60.5 are ties and go to the even neighbour, 80 and 60; the next row's tie,
        // 151.5, goes up to 152 by the same rule.
        QTest::newRow("161x121 at 50%: halves to even") << QSize(161, 121) << 50 << QSize(80, 60);
        QTest::newRow("101 wide at 150%: 151.5 to 152") << QSize(101, 288) << 150 << QSize(152, 432);
        QTest::newRow("352x288 at 200%") << QSize(352, 288) << 200 << QSize(704, 576);
        // QSize() is -1 x -1, the invalid size, and does not equal a size of 0 x 0.
        QTest::newRow("no width: nothing") << QSize(0, 288) << 100 << QSize();
        QTest::newRow("negative height: nothing") << QSize(352, -1) << 100 << QSize();
        // 2000000000 * 50 does not fit 32 bits, though the result does, so the product needs a
        // wider type.
        QTest::newRow("huge size does not wrap") << QSize(2000000000, 2) << 50 << QSize(1000000000, 1);
    }
    void scaleSizes()
    {
        QFETCH(QSize, video);
        QFETCH(int, percent);
        QTEST(scaledVideoSize(video.width(), video.height(), percent), "page");
    }

    // Window units throughout: the screen's scale never enters, so 100% of a
    // movie keeps its physical size on a screen of any scale. A zoom that asks
    // for a page narrower than the controls allow gets their width, with the
    // picture at its scaled size in the middle.
    void zoomedPages_data()
    {
        QTest::addColumn<QSize>("video");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("minimumWindow");
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QRect>("picture");
        const QSize vcd(352, 288);
        // The window has 8 x 136 around its page; its controls need 360.
        QTest::newRow("50%: the controls' width, picture centred") << vcd << 50 << 360 << QSize(352, 144) << QRect(88, 0, 176, 144);
        // The page cannot go below 360 - 8 = 352, and the picture is 264 wide, which leaves (352 -
        // 264) / 2 = 44 on the left.
        QTest::newRow("75%") << vcd << 75 << 360 << QSize(352, 216) << QRect(44, 0, 264, 216);
        QTest::newRow("100%: exactly the controls' width") << vcd << 100 << 360 << QSize(352, 288) << QRect(0, 0, 352, 288);
        QTest::newRow("150%") << vcd << 150 << 360 << QSize(528, 432) << QRect(0, 0, 528, 432);
        QTest::newRow("200%") << vcd << 200 << 360 << QSize(704, 576) << QRect(0, 0, 704, 576);
        // The page is 361 - 8 = 353 wide, one more than the picture; half of 1 truncates to 0, so
        // the spare unit falls on the right.
        QTest::newRow("100% one unit too narrow: odd band to the right") << vcd << 100 << 361 << QSize(353, 288) << QRect(0, 0, 352, 288);
        // The page is 400 - 8 = 392 wide and the picture 320, so it starts at 72 / 2 = 36.
        QTest::newRow("a movie narrower than the controls at 200%") << QSize(160, 120) << 200 << 400 << QSize(392, 240) << QRect(36, 0, 320, 240);
        QTest::newRow("no minimum") << QSize(160, 120) << 50 << 0 << QSize(80, 60) << QRect(0, 0, 80, 60);
        QTest::newRow("a movie of no size: nothing") << QSize(0, 288) << 100 << 360 << QSize() << QRect();
    }
    void zoomedPages()
    {
        QFETCH(QSize, video);
        QFETCH(int, percent);
        QFETCH(int, minimumWindow);
        // An invalid size from scaledVideoSize goes straight into zoomedPage, which must hand back
        // an invalid page and a null picture.
        const ZoomedPage zoom = zoomedPage(scaledVideoSize(video.width(), video.height(), percent), QSize(8, 136), minimumWindow);
        QTEST(zoom.page, "page");
        QTEST(zoom.picture, "picture");
        if (zoom.page.isValid())
            QCOMPARE(pictureOnPage(zoom.page, zoom), zoom.picture);
    }

    // The zoom under test makes a page of 352 x 144. Two rows change one side of it; the third
    // equals the picture but not the page, so it must not count as the zoom's own.
    void pictureFillsAPageTheZoomDidNotMake_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::newRow("resized wider") << QSize(400, 144);
        QTest::newRow("resized taller") << QSize(352, 200);
        QTest::newRow("resized to the picture's own size") << QSize(176, 144);
    }
    void pictureFillsAPageTheZoomDidNotMake()
    {
        QFETCH(QSize, page);
        const ZoomedPage zoom = zoomedPage(QSize(176, 144), QSize(8, 136), 360);
        QCOMPARE(pictureOnPage(page, zoom), QRect(QPoint(0, 0), page));
        // A default ZoomedPage stands for no zoom made yet, and the picture then fills the page as
        // well.
        QCOMPARE(pictureOnPage(page, ZoomedPage()), QRect(QPoint(0, 0), page));
    }

    void windowSizeKeepsTheFrame()
    {
        // A 372x438 window whose page is 364x302 keeps 8x136 around the page.
        QCOMPARE(scaledWindowSize(QSize(528, 432), QSize(372, 438), QSize(364, 302)), QSize(536, 568));
    }
};

// Only sizes and rectangles are computed, so no GUI application is started; a test here that makes
// a widget or pixmap would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestDisplayGeometry)
#include "test_displaygeometry.moc"
