// Reading Video CDs raw from disc images: the tracks, their bytes, the names
// that point into a disc, and the images that must be refused.
#include "platform/videocddisc.h"
#include "testsupport.h"
#include "videocdfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(DiscError)

namespace {
constexpr int sectorBytes = 2324;

QByteArray readAll(DiscFileReader& reader, int piece = 5000)
{
    QByteArray all;
    QByteArray buffer(piece, '\0');
    for (;;) {
        const std::int64_t n = reader.read(buffer.data(), std::uint64_t(buffer.size()));
        if (n <= 0)
            break;
        all.append(buffer.constData(), n);
    }
    return all;
}
} // namespace

class TestVideoCdDisc : public QObject {
    Q_OBJECT
    VideoCdImage image;

private slots:
    void initTestCase()
    {
        // A temporary folder of this test's own, so that what is left there is its own.
        static QTemporaryDir temporary;
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    }
    void init() { image.make(); }

    // The generated disc as a cue sheet over raw sectors, and as a Nero image
    // whose file leaves out the gaps between tracks.
    void listsTheTracksOfAnImage_data()
    {
        QTest::addColumn<QByteArray>("kind");
        for (const char* kind : {"cue", "nrg"})
            QTest::newRow(kind) << QByteArray(kind);
    }
    void listsTheTracksOfAnImage()
    {
        QFETCH(QByteArray, kind);
        const QByteArray source = image.source(kind);
        DiscError error = DiscError::ReadFailed;
        auto disc = VideoCdDisc::open(source, &error);
        QVERIFY(disc);
        QCOMPARE(error, DiscError::None);
        QCOMPARE(disc->trackNames(),
                 QList<QByteArray>({source + "/MPEGAV/AVSEQ01.DAT", source + "/MPEGAV/AVSEQ02.DAT"}));
        const QList<DiscFile> tracks = disc->tracks();
        QVERIFY(tracks[0].form2 && tracks[1].form2);
        QVERIFY(tracks[0].lsn < tracks[1].lsn);
        QCOMPARE(tracks[0].size, std::uint64_t(tracks[0].sectors) * sectorBytes);
        // Names on the disc match without regard to case.
        const std::optional<DiscFile> found = disc->find("/mpegav/avseq02.dat");
        QVERIFY(found);
        QCOMPARE(found->lsn, tracks[1].lsn);
        QCOMPARE(found->offset, tracks[1].offset);
        QCOMPARE(found->path, QByteArray("/MPEGAV/AVSEQ02.DAT"));
        QVERIFY(!disc->find("/MPEGAV/AVSEQ03.DAT"));
        QVERIFY(!disc->find("/MPEGAV"));
        // The disc reader's private copy of the sheet is gone once it answered.
        QCOMPARE(QDir(QDir::tempPath()).entryList({QStringLiteral("merlodisc-*")}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    void readsWholeSectorsOfMovieData_data() { listsTheTracksOfAnImage_data(); }
    void readsWholeSectorsOfMovieData()
    {
        QFETCH(QByteArray, kind);
        const QByteArray source = image.source(kind);
        DiscError error = DiscError::None;
        auto disc = VideoCdDisc::open(source, &error);
        QVERIFY(disc);
        // The second track: on the Nero image it lies after a gap the file leaves out.
        const DiscFile track = disc->tracks().value(1);
        DiscFileReader reader(VideoCdDisc::openForReading(source, &error), track);
        const QByteArray data = readAll(reader);
        QCOMPARE(std::uint64_t(data.size()), track.size);
        // A Video CD puts one MPEG pack in every sector that is not empty: a
        // reader that cut sectors short or started them at the wrong byte
        // would find the packs elsewhere.
        int packs = 0;
        for (qsizetype at = 0; at < data.size(); at += sectorBytes) {
            const QByteArray head = data.mid(at, 4);
            if (head == QByteArray::fromHex("000001ba"))
                ++packs;
            else
                QCOMPARE(head, QByteArray(4, '\0'));
        }
        QVERIFY2(packs > 100, qPrintable(QString::number(packs)));
        QVERIFY(data.contains(QByteArray::fromHex("000001b3"))); // the picture's sequence header

        // Any place can be read again, in pieces of any size.
        for (std::uint64_t at : {std::uint64_t(0), std::uint64_t(sectorBytes - 3), track.size / 2, track.size - 1}) {
            QVERIFY(reader.seek(at));
            QCOMPARE(readAll(reader, 777), data.mid(qsizetype(at)));
        }
        QVERIFY(!reader.seek(track.size + 1));
    }

    void namesIntoADisc_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("isDiscName");
        QTest::addColumn<QByteArray>("pathOnDisc");
        // Names starting with "~" are taken in the image's folder.
        QTest::newRow("track") << QByteArray("~my disc.cue/MPEGAV/AVSEQ01.DAT") << true << QByteArray("/MPEGAV/AVSEQ01.DAT");
        QTest::newRow("any path on the disc") << QByteArray("~my disc.cue/x") << true << QByteArray("/x");
        QTest::newRow("the image itself") << QByteArray("~my disc.cue") << false << QByteArray();
        QTest::newRow("image with a slash") << QByteArray("~my disc.cue/") << false << QByteArray();
        QTest::newRow("below the data file") << QByteArray("~Track 'one' \xff.bin/MPEGAV/AVSEQ01.DAT") << false << QByteArray();
        QTest::newRow("missing image") << QByteArray("~gone.cue/MPEGAV/AVSEQ01.DAT") << false << QByteArray();
        QTest::newRow("relative") << QByteArray("my disc.cue/MPEGAV/AVSEQ01.DAT") << false << QByteArray();
        QTest::newRow("ordinary file") << mediaPath("red.mpg") << false << QByteArray();
    }
    void namesIntoADisc()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, isDiscName);
        if (name.startsWith('~'))
            name = image.folder + '/' + name.mid(1);
        const std::optional<DiscName> split = SplitDiscName(name);
        QCOMPARE(split.has_value(), isDiscName);
        if (split) {
            QCOMPARE(split->source, image.cue);
            QTEST(split->path, "pathOnDisc");
        }
    }

    void aFolderNamedLikeAnImageIsAFolder()
    {
        const QByteArray folder = image.folder + "/not an image.cue";
        QVERIFY(::mkdir(folder.constData(), 0700) == 0);
        writeBytes(folder + "/movie.mpg", "x");
        QVERIFY(!SplitDiscName(folder + "/movie.mpg"));
        QVERIFY(MovieFileExists(folder + "/movie.mpg"));
        QVERIFY(!MovieFileExists(folder));
        QVERIFY(MovieFileExists(image.cue + "/MPEGAV/AVSEQ01.DAT"));
        QVERIFY(!MovieFileExists(image.folder + "/missing.mpg"));
    }

    void refusesBadImages_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<DiscError>("expected");
        // Names without a "/" are made in the image's folder by the test body.
        QTest::newRow("missing image") << QByteArray("missing.cue") << DiscError::NotFound;
        QTest::newRow("data file missing") << QByteArray("nodata.cue") << DiscError::BadDataFile;
        QTest::newRow("data file is a device") << QByteArray("device.cue") << DiscError::BadDataFile;
        QTest::newRow("data file is a pipe") << QByteArray("pipe.cue") << DiscError::BadDataFile;
        QTest::newRow("data file is a folder") << QByteArray("folder.cue") << DiscError::BadDataFile;
        QTest::newRow("garbage sheet") << QByteArray("garbage.cue") << DiscError::BadImage;
        QTest::newRow("empty sheet") << QByteArray("empty.cue") << DiscError::BadImage;
        QTest::newRow("two data files") << QByteArray("two.cue") << DiscError::BadImage;
        QTest::newRow("sheet is a folder") << QByteArray("dir.cue") << DiscError::BadImage;
        QTest::newRow("empty data file") << QByteArray("nothing.cue") << DiscError::BadImage;
        QTest::newRow("garbage nrg") << QByteArray("garbage.nrg") << DiscError::BadImage;
        QTest::newRow("data CD") << mediaPath("vcd/data.cue") << DiscError::NotVideoCD;
        QTest::newRow("not an image") << mediaPath("red.mpg") << DiscError::BadImage;
        QTest::newRow("a device that is no drive") << QByteArray("/dev/null") << DiscError::BadImage;
    }
    void refusesBadImages()
    {
        QFETCH(QByteArray, source);
        QFETCH(DiscError, expected);
        const QByteArray f = image.folder;
        if (!source.startsWith('/'))
            source = f + '/' + source;
        const QByteArray pipe = f + "/fifo.bin";
        QVERIFY(::mkfifo(pipe.constData(), 0600) == 0);
        QVERIFY(::mkdir((f + "/folder.bin").constData(), 0700) == 0);
        QVERIFY(::mkdir((f + "/dir.cue").constData(), 0700) == 0);
        image.writeCue("\"none.bin\"", f + "/nodata.cue");
        image.writeCue("/dev/zero", f + "/device.cue");
        image.writeCue("fifo.bin", f + "/pipe.cue");
        image.writeCue("\"folder.bin\"", f + "/folder.cue");
        QByteArray garbage;
        for (int i = 0; i < 5000; ++i)
            garbage += char((i * 7919) % 251);
        writeBytes(f + "/garbage.cue", garbage);
        writeBytes(f + "/garbage.nrg", garbage);
        writeBytes(f + "/empty.cue", "");
        writeBytes(f + "/empty.bin", "");
        image.writeCue("empty.bin", f + "/nothing.cue");
        writeBytes(f + "/two.cue", "FILE \"" + image.bin.mid(f.size() + 1) + "\" BINARY\n TRACK 01 MODE2/2352\n"
                                      "FILE \"other.bin\" BINARY\n TRACK 02 MODE2/2352\n");

        QElapsedTimer clock;
        clock.start();
        DiscError error = DiscError::None;
        QVERIFY(!VideoCdDisc::open(source, &error));
        QCOMPARE(error, expected);
        // The reader of a track checks its source the same way.
        if (expected == DiscError::NotFound || expected == DiscError::BadDataFile) {
            QVERIFY(!VideoCdDisc::openForReading(source, &error));
            QCOMPARE(error, expected);
        }
        // Nothing waits on the pipe: a reader of it would block for good.
        QVERIFY(clock.elapsed() < 60000);
    }

    void truncatedDataFileReadsWhatItHas()
    {
        DiscError error = DiscError::None;
        const QList<DiscFile> whole = VideoCdDisc::open(image.cue, &error)->tracks();
        // The file system and the first track are there, the second is cut.
        QVERIFY(::truncate(image.bin.constData(), 1000 * 2352) == 0);
        auto disc = VideoCdDisc::open(image.cue, &error);
        QVERIFY(disc);
        const QList<DiscFile> tracks = disc->tracks();
        QCOMPARE(tracks.size(), 2);
        QCOMPARE(tracks[0].size, whole[0].size);
        QCOMPARE(tracks[1].sectors, 1000 - tracks[1].lsn);
        DiscFileReader second(VideoCdDisc::openForReading(image.cue, &error), tracks[1]);
        QCOMPARE(std::uint64_t(readAll(second).size()), tracks[1].size);
        // A track whose sectors are gone reads as an error, not as silence.
        DiscFileReader stale(VideoCdDisc::openForReading(image.cue, &error), whole[1]);
        QVERIFY(stale.seek(tracks[1].size));
        char byte = 0;
        QCOMPARE(stale.read(&byte, 1), std::int64_t(-1));
    }
};

QTEST_MAIN(TestVideoCdDisc)
#include "test_videocddisc.moc"
