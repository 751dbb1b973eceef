// The picture control: its options, what it paints, the decoders chosen by
// extension and how it copes with bad pictures; loading off the UI thread at
// the size shown; the main window's cover preview.
#include "widgets/imageex.h"
#include "widgets/picturedecode.h"
#include "platform/exception.h"
#include "playerwindow.h"
#include "scripteddevice.h"
#include "widgets/messagebox.h"
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {
// left half red, right half blue
QImage twoColours(int w, int h)
{
    // A new QImage holds undefined pixels; the two rectangles together cover the whole area.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h, Qt::red);
    // With an odd width the right half takes the extra column: 5 gives 2 red and 3 blue.
    p.fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
    return image;
}

// Returns the full path in the encoding of file names, as the picture functions take it. A failure
// ends the whole program, because a test without its input file would prove nothing. The file is
// closed on return, so the bytes are there for the next reader.
QByteArray writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& data)
{
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
    QFile f(QFile::decodeName(path));
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        qFatal("cannot write %s", path.constData());
    return path;
}

// The format is given apart from the name, so the content need not match the extension:
// refused_data uses this to put PNG data into a file named .webp.
QByteArray saveImage(const QTemporaryDir& dir, const char* name, const QImage& image, const char* format)
{
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
    QImageWriter writer(QFile::decodeName(path), format);
    if (!writer.write(image))
        qFatal("cannot write %s: %s", path.constData(), qPrintable(writer.errorString()));
    return path;
}

// A bitmap file header that claims a picture far larger than any memory.
QByteArray hugeBitmapHeader()
{
    // 54 bytes are the 14 of the file header and the 40 of the info header. Fields not set below
    // stay zero.
    QByteArray b(54, '\0');
    auto put32 = [&b](int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    auto put16 = [&b](int at, quint16 v) { qToLittleEndian(v, b.data() + at); };
    b[0] = 'B';
    b[1] = 'M';
    // The file size is the true one, 70 bytes, and the pixel data starts right after the headers
    // at 54. Just the picture's dimensions are out of proportion.
    put32(2, 54 + 16);
    put32(10, 54);
    put32(14, 40);
    // 20000 x 20000 at 24 bits claims about 1.2 GB of pixels, while 16 bytes follow the headers.
    put32(18, 20000);
    put32(22, 20000);
    put16(26, 1);
    put16(28, 24);
    return b + QByteArray(16, '\x7f');
}

// Red top left, lime top right, blue bottom left, yellow bottom right: a
// mirrored or flipped picture shows.
QImage quadrants(int w, int h)
{
    // The far halves take the extra row or column of odd sizes, so the four rectangles leave no
    // pixel unset.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::yellow);
    return image;
}

// A small real JPEG whose header claims 65000 x 65000 pixels.
QByteArray craftedJpeg(const QTemporaryDir& dir)
{
    const QByteArray path = saveImage(dir, "claims 65000.jpg", quadrants(64, 48), "jpeg");
    QFile f(QFile::decodeName(path));
    if (!f.open(QIODevice::ReadWrite))
        qFatal("cannot open %s", path.constData());
    QByteArray data = f.readAll();
    // FF C0 is the marker that opens the frame header of a baseline JPEG, which is where the
    // picture's dimensions stand.
    const qsizetype sof = data.indexOf("\xff\xc0");
    if (sof < 0)
        qFatal("no frame header in %s", path.constData());
    // After the 2 marker bytes come 2 for the length and 1 for the sample precision, so the height
    // is at offset 5 and the width at 7, both with the high byte first.
    qToBigEndian(quint16(65000), data.data() + sof + 5);
    qToBigEndian(quint16(65000), data.data() + sof + 7);
    // Reading has left the position at the end of the file. Going back to the start overwrites the
    // old bytes, and as the length is unchanged nothing of them remains.
    f.seek(0);
    f.write(data);
    return path;
}

// Each channel may be off by up to 23, because JPEG coding and scaling shift colours slightly.
// Against pure red, a red of 232 passes and one of 231 does not.
bool sameColour(QRgb a, QColor b)
{
    const QColor c = QColor::fromRgb(a);
    return qAbs(c.red() - b.red()) < 24 && qAbs(c.green() - b.green()) < 24 && qAbs(c.blue() - b.blue()) < 24;
}
} // namespace

// Works at three levels: TPicture and its decoders called directly, TImageEx loading in the
// background, and the main window's preview as the player feeds it. The files made on the way go
// into dir, one temporary folder that all tests share and that is removed with this object.
class TestImageEx : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // grab paints the control into a pixmap even if it is not on screen, so the painting tests
    // need no window.
    QImage shown(TImageEx& control)
    {
        return control.grab().toImage();
    }

private slots:
    void initTestCase()
    {
        isolateUserFolders();
        // A real box would wait for a click that does not come. The hook answers Ok at once and
        // leaves a warning in the log.
        MessageBox::setHook([](MessageBox::Kind, const QString& text) {
            qWarning("unexpected box: %s", qPrintable(text));
            return MessageBox::Ok;
        });
    }

    void newControl()
    {
        TImageEx control;
        QCOMPARE(control.size(), QSize(105, 105));
        QVERIFY(!control.Picture()->hasGraphic());
        QVERIFY(!control.AutoSize() && !control.Stretch() && !control.Center() && !control.Tiled());
        QVERIFY(!control.Transparent() && !control.IncrementalDisplay() && !control.MaintainAspect());
        QCOMPARE(control.AspectColor(), QColor(Qt::black));
        // An empty picture paints nothing and cannot fail.
        control.setStretch(true);
        control.setMaintainAspect(true);
        // An empty picture has no proportions to keep, so the rectangle is the whole control even
        // with stretch and aspect on.
        QCOMPARE(control.CalcPictureRect(), QRect(0, 0, 105, 105));
        control.grab();
    }

    // Setting an option to the value it already has must not cause a repaint; the three values set
    // after the count is taken are the defaults that newControl checks.
    void sameValueDoesNotRepaint()
    {
        TImageEx control;
        control.Picture()->setGraphic(twoColours(20, 10), GraphicKind::Bitmap);
        control.show();
        QVERIFY(QTest::qWaitForWindowExposed(&control));
        QTRY_VERIFY(control.paintCount() > 0);
        // Lets paints that are still due from showing the window pass, so they do not count
        // against the setters.
        QTest::qWait(20);
        const int before = control.paintCount();
        control.setStretch(false);
        control.setCenter(false);
        control.setAspectColor(Qt::black);
        // A repaint would come later through the event loop, so it is given time to show up before
        // the counts are compared.
        QTest::qWait(50);
        QCOMPARE(control.paintCount(), before);
        // A real change does repaint, which proves that the counter would have noticed one above.
        control.setStretch(true);
        QTRY_VERIFY(control.paintCount() > before);
    }

    void bandsInTheAspectColour()
    {
        TImageEx control;
        control.resize(100, 100);
        control.setStretch(true);
        control.setCenter(true);
        control.setMaintainAspect(true);
        control.setAspectColor(Qt::green);
        control.Picture()->setGraphic(twoColours(200, 100), GraphicKind::Bitmap);
        // 200 x 100 has to be halved to fit a width of 100, giving 100 x 50. The 50 rows left over
        // are split into 25 above and 25 below.
        QCOMPARE(control.CalcPictureRect(), QRect(0, 25, 100, 50));
        const QImage image = shown(control);
        // Rows 5 and 94 lie in the upper and lower band, row 50 in the picture between them.
        QVERIFY(sameColour(image.pixel(50, 5), Qt::green));
        QVERIFY(sameColour(image.pixel(50, 94), Qt::green));
        QVERIFY(sameColour(image.pixel(20, 50), Qt::red));
        QVERIFY(sameColour(image.pixel(80, 50), Qt::blue));
    }

    void tiledRepeatsFromTheOrigin()
    {
        TImageEx control;
        control.resize(100, 50);
        control.setTiled(true);
        control.setStretch(true);   // tiling wins over every other mode
        control.Picture()->setGraphic(twoColours(32, 32), GraphicKind::Bitmap);
        const QImage image = shown(control);
        // A tile is 32 wide, red in columns 0 to 15 and blue in 16 to 31. The columns tried are 4
        // and 20, each moved on by one and two tiles, and row 40 lies in the second row of tiles.
        for (int x : {4, 36, 68})
            QVERIFY2(sameColour(image.pixel(x, 40), Qt::red), qPrintable(QString::number(x)));
        for (int x : {20, 52, 84})
            QVERIFY2(sameColour(image.pixel(x, 10), Qt::blue), qPrintable(QString::number(x)));
    }

    // Changing the picture changes the size of the control and leaves its position at 7, 9.
    void autoSizeFollowsThePicture()
    {
        TImageEx control;
        control.move(7, 9);
        control.setAutoSize(true);
        control.Picture()->setGraphic(twoColours(64, 48), GraphicKind::Bitmap);
        QCOMPARE(control.geometry(), QRect(7, 9, 64, 48));
        control.Picture()->clear();   // an empty picture keeps the size
        QCOMPARE(control.size(), QSize(64, 48));
    }

    // setPicture takes over the graphic of another control's picture; a null pointer empties the
    // control instead.
    void copyingAPicture()
    {
        TImageEx a, b;
        a.Picture()->setGraphic(twoColours(8, 4), GraphicKind::Bitmap);
        b.setPicture(a.Picture());
        QCOMPARE(b.Picture()->image(), a.Picture()->image());
        b.setPicture(nullptr);
        QVERIFY(!b.Picture()->hasGraphic());
    }

    // The control hands the option on to its picture, which clears the colour found in its
    // bottom-left pixel, here red, and keeps the blue half opaque.
    void transparentBitmapLosesItsCornerColour()
    {
        TImageEx control;
        control.resize(20, 10);
        control.setStretch(true);
        control.setTransparent(true);
        control.Picture()->setGraphic(twoColours(20, 10), GraphicKind::Bitmap);
        QVERIFY(control.Picture()->transparent());
        // With see-through pixels the control no longer covers its whole area, so Qt must draw
        // what lies behind it first.
        QVERIFY(!control.testAttribute(Qt::WA_OpaquePaintEvent));
        const QImage drawn = control.Picture()->drawable();
        QCOMPARE(qAlpha(drawn.pixel(2, 2)), 0);     // red, the bottom-left colour
        QCOMPARE(qAlpha(drawn.pixel(15, 2)), 255);
    }

    void decoders_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("colour");   // at the centre; invalid: not checked
        QTest::newRow("bmp") << mediaPath("cover.bmp") << QSize(64, 48) << QColor(Qt::yellow);
        QTest::newRow("jpg") << mediaPath("cover.jpg") << QSize(48, 64) << QColor(Qt::magenta);
        QTest::newRow("gif: first of 1000 frames") << mediaPath("frames.gif") << QSize(32, 24) << QColor();
        // The extension picks the decoder whatever its case, so .JPEG in capitals has to work like
        // .jpg.
        QTest::newRow("JPEG in capitals") << saveImage(dir, "upper.JPEG", twoColours(10, 10), "jpeg") << QSize(10, 10)
                                          << QColor();
        QTest::newRow("ico") << saveImage(dir, "icon.ico", twoColours(16, 16), "ico") << QSize(16, 16) << QColor();
        // The expected size is the reduced one that a direct load yields, not the dimensions of
        // the file.
        QTest::newRow("huge jpeg: scaled down") << mediaPath("big.jpg") << QSize(4096, 2048) << QColor(Qt::cyan);
    }
    void decoders()
    {
        QFETCH(QByteArray, path);
        QFETCH(QSize, size);
        QFETCH(QColor, colour);
        TPicture picture;
        int changes = 0;
        // Counts the notices, because a load has to announce itself exactly once, even for a file
        // of many frames.
        connect(&picture, &TPicture::changed, this, [&changes] { ++changes; });
        picture.loadFromFile(path);
        QCOMPARE(QSize(picture.width(), picture.height()), size);
        QCOMPARE(changes, 1);
        if (colour.isValid())
            QVERIFY(sameColour(picture.image().pixel(size.width() / 2, size.height() / 2), colour));
    }

    // Covers in the newer formats, read both ways a cover is read (at once,
    // and off the window's thread for the size shown): corners where they are.
    void newerFormats_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("png") << saveImage(dir, "cover art.png", quadrants(40, 30), "png");
        QTest::newRow("png in capitals, with an alpha channel")
            << saveImage(dir, "COVER.PNG", quadrants(40, 30).convertToFormat(QImage::Format_ARGB32), "png");
        QTest::newRow("webp") << saveImage(dir, "cover art.webp", quadrants(40, 30), "webp");
    }
    void newerFormats()
    {
        QFETCH(QByteArray, path);
        auto corners = [](const QImage& image) {
            // Samples lie one pixel in from each edge: for the 20 x 15 picture the far corner is
            // read at 18, 13.
            const int r = image.width() - 2, b = image.height() - 2;
            return sameColour(image.pixel(1, 1), Qt::red) && sameColour(image.pixel(r, 1), Qt::green)
                   && sameColour(image.pixel(1, b), Qt::blue) && sameColour(image.pixel(r, b), Qt::yellow);
        };
        TPicture picture;
        picture.loadFromFile(path);
        QCOMPARE(picture.image().size(), QSize(40, 30));
        QVERIFY(corners(picture.image()));
        QCOMPARE(PictureFileProblem(path), QString());
        // 40 x 30 is fitted into 20 x 20 with its proportions kept: the width halves to 20 and the
        // height to 15. ownSize still reports the size in the file.
        const DecodedPicture decoded = DecodePicture(path, QSize(20, 20));
        QCOMPARE(decoded.error, QString());
        QCOMPARE(decoded.ownSize, QSize(40, 30));
        QCOMPARE(decoded.image.size(), QSize(20, 15));
        QVERIFY(corners(decoded.image));
    }

    void refused_data()
    {
        // The rows cover the different grounds for refusal: content that does not fit the
        // extension, an extension without a decoder or none at all, a path that is no readable
        // file, and dimensions too large to hold.
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("text named .jpg") << writeFile(dir, "text.jpg", "this is not a picture\n");
        QTest::newRow("empty .bmp") << writeFile(dir, "empty.bmp", QByteArray());
        QTest::newRow("metafile: no decoder") << writeFile(dir, "drawing.wmf", QByteArray(64, '\1'));
        QTest::newRow("enhanced metafile") << writeFile(dir, "drawing.EMF", QByteArray(64, '\1'));
        QTest::newRow("text named .png") << writeFile(dir, "text.png", "this is not a picture\n");
        // The content is a valid PNG, so this row shows that the decoder goes by the extension and
        // does not look for another format.
        QTest::newRow("a PNG named .webp") << saveImage(dir, "named.webp", quadrants(8, 6), "png");
        QTest::newRow("no extension") << writeFile(dir, "cover", QByteArray(64, '\1'));
        QTest::newRow("missing file") << QByteArray(QFile::encodeName(dir.path()) + "/missing.bmp");
        QTest::newRow("folder") << QByteArray(QFile::encodeName(dir.path()));
        QTest::newRow("20000x20000 bitmap header") << writeFile(dir, "huge.bmp", hugeBitmapHeader());
    }
    void refused()
    {
        QFETCH(QByteArray, path);
        TPicture picture;
        // The picture already holds a graphic, so the refusal is tested on a control in use and
        // not on a fresh one.
        picture.setGraphic(twoColours(4, 4), GraphicKind::Bitmap);
        QVERIFY_THROWS_EXCEPTION(Exception, picture.loadFromFile(path));
    }

    // Covers decode off the UI thread at the size they are shown at; the
    // picture keeps its corners where they were.
    void loadsForTheSizeShown_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QSize>("control");
        QTest::addColumn<bool>("stretch");
        // shown is the size of the decoded image, and own is the size in the file, which the
        // control reports separately.
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QSize>("own");
        // The width is the tighter limit: 800 shrinks to 126, and 600 x 126 / 800 = 94.5 is cut to
        // 94, well within 107.
        QTest::newRow("jpeg, reduced as it is decoded")
            << saveImage(dir, "quad.jpg", quadrants(800, 600), "jpeg") << QSize(126, 107) << true << QSize(126, 94)
            << QSize(800, 600);
        QTest::newRow("bitmap, reduced after decoding")
            << saveImage(dir, "quad.bmp", quadrants(800, 600), "bmp") << QSize(126, 107) << true << QSize(126, 94)
            << QSize(800, 600);
        // Here the height decides: 900 shrinks to 150, a sixth, and so 300 becomes 50.
        QTest::newRow("tall jpeg") << saveImage(dir, "tall quad.jpg", quadrants(300, 900), "jpeg") << QSize(150, 150)
                                   << true << QSize(50, 150) << QSize(300, 900);
        // Decoding reduces a picture but does not enlarge it, so 40 x 30 stays as it is.
        QTest::newRow("smaller than the control: its own size")
            << saveImage(dir, "small quad.jpg", quadrants(40, 30), "jpeg") << QSize(126, 107) << true << QSize(40, 30)
            << QSize(40, 30);
        // Without stretch the picture is painted at its own size, so it must not be reduced even
        // though the control is smaller.
        QTest::newRow("not stretched: its own size")
            << saveImage(dir, "unstretched quad.jpg", quadrants(800, 600), "jpeg") << QSize(126, 107) << false
            << QSize(800, 600) << QSize(800, 600);
    }
    void loadsForTheSizeShown()
    {
        QFETCH(QByteArray, path);
        QFETCH(QSize, control);
        QFETCH(bool, stretch);
        QFETCH(QSize, shown);
        TImageEx image;
        image.resize(control);
        image.setStretch(stretch);
        image.setMaintainAspect(true);
        // A graphic is set first, so the check for an empty picture below shows that LoadFromFile
        // removes the old one at once.
        image.Picture()->setGraphic(twoColours(8, 8), GraphicKind::Bitmap);
        QSignalSpy loaded(&image, &TImageEx::loaded);
        image.LoadFromFile(path);
        // Nothing is decoded on this thread: the placeholder shows at once.
        QVERIFY(image.Loading());
        QVERIFY(!image.Picture()->hasGraphic());
        // The signal comes through the event loop once the worker has finished; its first argument
        // tells whether there is a picture.
        QVERIFY(loaded.wait(30000));
        QCOMPARE(loaded.takeFirst().value(0).toBool(), true);
        QCOMPARE(image.Picture()->image().size(), shown);
        QTEST(image.PictureOwnSize(), "own");
        const QImage& picture = image.Picture()->image();
        const int w = picture.width(), h = picture.height();
        // The samples are the centres of the four quarters, far from the edges where JPEG coding
        // and scaling mix colours.
        QVERIFY(sameColour(picture.pixel(w / 4, h / 4), Qt::red));
        QVERIFY(sameColour(picture.pixel(w * 3 / 4, h / 4), Qt::green));
        QVERIFY(sameColour(picture.pixel(w / 4, h * 3 / 4), Qt::blue));
        QVERIFY(sameColour(picture.pixel(w * 3 / 4, h * 3 / 4), Qt::yellow));
    }

    void craftedHeaderLeavesTheWindowAnswering()
    {
        // A 65000 x 65000 header on a few bytes of data: the control shows
        // its placeholder while a worker decodes, and the window repaints.
        const QByteArray path = craftedJpeg(dir);
        TImageEx image;
        image.resize(126, 107);
        image.setStretch(true);
        image.setMaintainAspect(true);
        image.show();
        QVERIFY(QTest::qWaitForWindowExposed(&image));
        QSignalSpy loaded(&image, &TImageEx::loaded);
        image.LoadFromFile(path);
        QVERIFY(image.Loading());
        // Counted while the load is still running, so the increase that follows is a paint made
        // during decoding.
        const int paints = image.paintCount();
        image.update();
        QTRY_VERIFY(image.paintCount() > paints);
        QVERIFY(image.Loading());
        QVERIFY(loaded.wait(120000));
        // Both outcomes are accepted: a picture reduced to the control, or none, whose width and
        // height are 0. The claimed size is expected as own size just when the signal reports
        // success.
        QVERIFY(image.Picture()->width() <= 126 && image.Picture()->height() <= 107);
        if (loaded.first().value(0).toBool())
            QCOMPARE(image.PictureOwnSize(), QSize(65000, 65000));
    }

    void onlyTheLastWishIsShown()
    {
        // The user moved on to another entry, or gave a picture of his own:
        // what was still being decoded for the first one is dropped.
        const QByteArray first = saveImage(dir, "first.jpg", quadrants(600, 400), "jpeg");
        const QByteArray second = saveImage(dir, "second.bmp", twoColours(60, 40), "bmp");
        TImageEx image;
        image.resize(100, 100);
        image.setStretch(true);
        QSignalSpy loaded(&image, &TImageEx::loaded);
        image.LoadFromFile(first);
        image.LoadFromFile(second);
        QVERIFY(loaded.wait(30000));
        // Waits for the workers to end and then delivers what they posted, so a late result of the
        // first file would be counted here. A single signal means it was dropped.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(loaded.size(), 1);
        // A bitmap loses nothing when it is saved, and 60 x 40 fits the control without reduction,
        // so the pixels can be compared exactly once both have the same format.
        QCOMPARE(image.Picture()->image().convertToFormat(QImage::Format_RGB32), twoColours(60, 40));

        image.LoadFromFile(first);
        // A graphic given directly cancels the load under way: Loading turns false at once, and
        // the signal count stays at 1 after the worker has ended.
        image.Picture()->setGraphic(twoColours(10, 10), GraphicKind::Bitmap);
        QVERIFY(!image.Loading());
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(image.Picture()->width(), 10);
        // The own size belongs to pictures loaded from a file, so a graphic given directly leaves
        // it invalid.
        QVERIFY(!image.PictureOwnSize().isValid());
    }

    void growingDecodesSharper()
    {
        const QByteArray path = saveImage(dir, "grow.jpg", quadrants(800, 600), "jpeg");
        TImageEx image;
        image.resize(64, 64);
        image.setStretch(true);
        image.show();
        QVERIFY(QTest::qWaitForWindowExposed(&image));
        image.LoadFromFile(path);
        // 800 x 600 fitted into 64 x 64 gives 64 x 48.
        QTRY_COMPARE(image.Picture()->image().size(), QSize(64, 48));
        // The stored image is too small for the new size, so the file is decoded again; 800 x 600
        // now fits as 400 x 300.
        image.resize(400, 400);
        // The small picture stays on view until the sharper one is there.
        QCOMPARE(image.Picture()->image().size(), QSize(64, 48));
        QTRY_COMPARE(image.Picture()->image().size(), QSize(400, 300));
        QCOMPARE(image.PictureOwnSize(), QSize(800, 600));
        image.resize(1000, 1000);   // past its own size: the picture as it is
        QTRY_COMPARE(image.Picture()->image().size(), QSize(800, 600));
    }

    void badFilesLeaveThePlaceholder()
    {
        TImageEx image;
        image.resize(100, 100);
        image.setStretch(true);
        QSignalSpy loaded(&image, &TImageEx::loaded);
        for (const QByteArray& bad : {writeFile(dir, "bad text.jpg", "text, not a picture"),
                                      writeFile(dir, "huge header.bmp", hugeBitmapHeader()),
                                      QByteArray("/nonexistent/c.gif")}) {
            // Each round starts from a good picture, so an empty one at the end is the work of the
            // failed load and not left from the round before.
            image.Picture()->setGraphic(twoColours(8, 8), GraphicKind::Bitmap);
            image.LoadFromFile(bad);
            QVERIFY(loaded.wait(30000));
            // takeFirst also empties the spy, so the wait in the next round reacts to its own
            // signal.
            QCOMPARE(loaded.takeFirst().value(0).toBool(), false);
            QVERIFY2(!image.Picture()->hasGraphic(), bad.constData());
            QVERIFY(!image.PictureOwnSize().isValid());
            // The same files must give a reason in words, where newerFormats expects an empty
            // string for good ones.
            QVERIFY2(!PictureFileProblem(bad).isEmpty(), bad.constData());
        }
    }

    void truncatedJpegDoesNoHarm()
    {
        QFile source(QString::fromLocal8Bit(mediaPath("cover.jpg")));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray whole = source.readAll();
        // Half of a real JPEG keeps its headers, so the decoder starts normally and then runs out
        // of data.
        const QByteArray path = writeFile(dir, "truncated.jpg", whole.left(whole.size() / 2));
        TImageEx control;
        control.setStretch(true);
        control.setMaintainAspect(true);
        // Whether the decoder throws or returns what it has is left open. What counts is the state
        // afterwards: an empty picture or one of the full 48 x 64, and a control that can still be
        // painted.
        try {
            control.Picture()->loadFromFile(path);
        } catch (const Exception&) {
        }
        // Shown as far as it goes, or not at all.
        QVERIFY(control.Picture()->isEmpty() || QSize(control.Picture()->width(), control.Picture()->height()) == QSize(48, 64));
        control.grab();
    }

    void tallPictureShowsWhileLoading()
    {
        const QByteArray path = saveImage(dir, "tall.jpg", twoColours(300, 1200), "jpeg");
        TImageEx control;
        control.resize(100, 100);
        control.setStretch(true);
        control.setIncrementalDisplay(true);
        control.show();
        QVERIFY(QTest::qWaitForWindowExposed(&control));
        QList<int> percents;
        QList<int> paintsSeen;
        // Called from within loadFromFile, on the same thread, so the two lists can be filled by
        // reference and are complete when the call returns.
        control.setOnProgress([&](QObject* sender, TProgressStage stage, int percent, bool, const QRect&, const QString&) {
            QCOMPARE(sender, control.Picture());
            // The other stages are passed over, so the lists hold just the reports made while
            // bands arrive.
            if (stage == psRunning) {
                percents.append(percent);
                paintsSeen.append(control.paintCount());
            }
        });
        control.Picture()->loadFromFile(path);
        QCOMPARE(percents, QList<int>({25, 50, 75, 100}));
        // Each band was painted as it arrived, before the load ended.
        for (int i = 1; i < paintsSeen.size(); ++i)
            QVERIFY(paintsSeen[i] > paintsSeen[i - 1]);
        // Row 1100 of 1200 lies in the last quarter, so these two samples show that the final band
        // is there as well.
        QVERIFY(sameColour(control.Picture()->image().pixel(10, 1100), Qt::red));
        QVERIFY(sameColour(control.Picture()->image().pixel(290, 1100), Qt::blue));
    }

    // Follows a cover from the playlist to the preview page: shown after Stop, held back while the
    // next movie opens, replaced by nothing when the file is bad, and gone when the list is
    // cleared.
    void coverPreview()
    {
        // Declared before the window, so the device is still there when the window and its player
        // are destroyed.
        ScriptedMci mci("Scripted");
        PlayerWindow w;
        w.make();
        // With the timers off, nothing but the steps below changes the player or the preview.
        w.player->StopTimers();
        w.player->SetDeviceType("Scripted");
        TFormMain& form = *w.form;
        Player& player = *w.player;
        TImageEx* preview = w.part<TImageEx>("ImagePreview");
        QVERIFY(preview);
        form.resize(400, 440);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // An empty file is enough, because playing goes through the scripted device.
        const QByteArray movie = writeFile(dir, "movie.mpg", QByteArray());
        player.Movies().AddMovies({movie}, false);
        // A player that is holding covers back would leave the preview empty, so this is ruled out
        // before the first load.
        QVERIFY(!player.SuppressCover());
        const QByteArray cover = saveImage(dir, "cover.bmp", twoColours(400, 100), "bmp");
        player.Movies().SetMovieField(0, mfCover, cover);

        // The cover is decoded off the UI thread: Stop returns with the
        // placeholder on view, and the cover follows.
        form.BitBtnStopClick();
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!preview->Picture()->hasGraphic());
        QTRY_VERIFY(preview->Picture()->hasGraphic());
        QCOMPARE(preview->PictureOwnSize(), QSize(400, 100));
        // The cover is 400 wide: a narrower preview gets it reduced to its own width, a wider one
        // gets it as it is.
        QCOMPARE(preview->Picture()->width(), qMin(400, preview->width()));

        // The preview page shows the cover between bands of the button face.
        const QImage image = preview->grab().toImage();
        const QRect r = preview->CalcPictureRect();
        // The cover is four times as wide as high, so it leaves bands above and below. The upper
        // one must be more than 2 pixels high for the sample at half its height to lie inside it.
        QVERIFY(r.top() > 2);
        const QColor face = form.palette().color(QPalette::Button);
        QVERIFY(sameColour(image.pixel(image.width() / 2, r.top() / 2), face));
        QVERIFY(sameColour(image.pixel(image.width() / 4, image.height() / 2), Qt::red));
        QVERIFY(sameColour(image.pixel(image.width() * 3 / 4, image.height() / 2), Qt::blue));

        // While covers are held back the old one goes and none comes: Next
        // while a movie plays, whose successor opens at once.
        player.Movies().AddMovies({writeFile(dir, "next movie.mpg", QByteArray())}, false);
        player.Movies().SetMovieField(1, mfCover, cover);
        form.BitBtnPlayClick();
        // Opening goes on after the click has returned, so the state is read once it is over.
        QTRY_VERIFY(!player.Opening());
        QCOMPARE(player.State(), psPlaying);
        QVERIFY(preview->Picture()->hasGraphic());
        w.part<QPushButton>("BitBtnNext")->click();
        QCOMPARE(player.CurrentEntry(), 1);
        // Checked straight after the click: the old cover has gone and no load has begun, although
        // the second entry has a cover too.
        QVERIFY(!preview->Picture()->hasGraphic());
        QVERIFY(!preview->Loading());
        QTRY_VERIFY(!player.Opening());
        QCOMPARE(player.State(), psPlaying);
        QVERIFY(!preview->Picture()->hasGraphic());
        QVERIFY(!preview->Loading());
        // Covers are no longer held back by now, yet the preview stays empty, because the end of
        // the hold does not itself load one.
        QVERIFY(!player.SuppressCover());
        form.BitBtnStopClick();
        // Back to the entry whose cover the loop below changes.
        player.SelectMovie(0);

        // Bad covers: empty, no box, cursor back.
        for (const QByteArray& bad : {writeFile(dir, "bad.jpg", "text, not a picture"),
                                      writeFile(dir, "huge.bmp", hugeBitmapHeader()), QByteArray("/nonexistent/c.gif")}) {
            // A good cover is shown first in each round, so the bad one has something to remove.
            // Stop is the step that makes the preview read the cover field again.
            player.Movies().SetMovieField(0, mfCover, cover);
            form.BitBtnStopClick();
            QTRY_VERIFY(preview->Picture()->hasGraphic());
            player.Movies().SetMovieField(0, mfCover, bad);
            form.BitBtnStopClick();
            // The failure is found by the worker, so the result can be judged once Loading is
            // false.
            QTRY_VERIFY(!preview->Loading());
            QVERIFY2(!preview->Picture()->hasGraphic(), bad.constData());
            QVERIFY(!QApplication::overrideCursor());
        }
        // With the list empty there is no current entry, and the preview is emptied within the
        // call.
        player.ClearMovies();
        QVERIFY(!preview->Picture()->hasGraphic());
    }
};

QTEST_MAIN(TestImageEx)
#include "test_imageex.moc"
