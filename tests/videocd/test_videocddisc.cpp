// Reading Video CDs raw from disc images: the tracks, their bytes, the names
// that point into a disc, and the images that must be refused.
#include "disc/videocddisc.h"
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

    // The generated discs as cue sheets over raw sectors, and as Nero images
    // whose file leaves out the gaps between tracks: Video CDs 2.0 and 1.1,
    // and a Super Video CD, whose tracks are its MPEG2 folder's.
    void listsTheTracksOfAnImage_data()
    {
        QTest::addColumn<QByteArray>("disc");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QList<QByteArray>>("tracks");
        const QList<QByteArray> two{"/MPEGAV/AVSEQ01.DAT", "/MPEGAV/AVSEQ02.DAT"};
        const QList<QByteArray> three{"/MPEGAV/AVSEQ01.DAT", "/MPEGAV/AVSEQ02.DAT", "/MPEGAV/AVSEQ03.DAT"};
        const QList<QByteArray> super{"/MPEG2/AVSEQ01.MPG", "/MPEG2/AVSEQ02.MPG", "/MPEG2/AVSEQ03.MPG"};
        QTest::newRow("Video CD 2.0, cue") << QByteArray("disc") << QByteArray("cue") << two;
        QTest::newRow("Video CD 2.0, nrg") << QByteArray("disc") << QByteArray("nrg") << two;
        QTest::newRow("Video CD 2.0 with entry points") << QByteArray("entries") << QByteArray("cue") << three;
        QTest::newRow("Video CD 1.1") << QByteArray("vcd11") << QByteArray("cue") << two;
        QTest::newRow("Super Video CD, cue") << QByteArray("svcd") << QByteArray("cue") << super;
        QTest::newRow("Super Video CD, nrg") << QByteArray("svcd") << QByteArray("nrg") << super;
    }
    void listsTheTracksOfAnImage()
    {
        QFETCH(QByteArray, disc);
        QFETCH(QByteArray, kind);
        QFETCH(QList<QByteArray>, tracks);
        image.make(disc);
        const QByteArray source = image.source(kind);
        DiscError error = DiscError::ReadFailed;
        auto opened = VideoCdDisc::open(source, &error);
        QVERIFY(opened);
        QCOMPARE(error, DiscError::None);
        QList<QByteArray> names;
        for (const QByteArray& t : tracks)
            names.append(source + t);
        QCOMPARE(opened->trackNames(), names);
        const QList<DiscFile> files = opened->tracks();
        for (qsizetype i = 0; i < files.size(); ++i) {
            QVERIFY(files[i].form2);
            QVERIFY(i == 0 || files[i - 1].lsn < files[i].lsn);
            QCOMPARE(files[i].size, std::uint64_t(files[i].sectors) * sectorBytes);
            QVERIFY(files[i].entries.isEmpty()); // asked for one track at a time
        }
        // Names on the disc match without regard to case.
        const std::optional<DiscFile> found = opened->find(tracks[1].toLower());
        QVERIFY(found);
        QCOMPARE(found->lsn, files[1].lsn);
        QCOMPARE(found->offset, files[1].offset);
        QCOMPARE(found->path, tracks[1]);
        QVERIFY(!opened->find(tracks[0].left(tracks[0].size() - 6) + "09.DAT"));
        QVERIFY(!opened->find(tracks[0].left(tracks[0].lastIndexOf('/'))));
        // The disc reader's private copy of the sheet is gone once it answered.
        QCOMPARE(QDir(QDir::tempPath()).entryList({QStringLiteral("merlodisc-*")}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    void readsWholeSectorsOfMovieData_data() { listsTheTracksOfAnImage_data(); }
    void readsWholeSectorsOfMovieData()
    {
        QFETCH(QByteArray, disc);
        QFETCH(QByteArray, kind);
        image.make(disc);
        const QByteArray source = image.source(kind);
        DiscError error = DiscError::None;
        auto opened = VideoCdDisc::open(source, &error);
        QVERIFY(opened);
        // The second track: on the Nero image it lies after a gap the file leaves out.
        const DiscFile track = opened->tracks().value(1);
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

    // What a track's directory records claim. A file larger than one extent
    // is recorded in sections (ISO 9660's multi-extent files): the file is
    // all of them. Sections that do not follow each other, and a record that
    // claims more than any disc holds, are damage, never read on into the
    // files after them.
    void directoryRecordsOfATrack_data()
    {
        QTest::addColumn<QString>("records");
        QTest::addColumn<int>("firstSectors"); // of the first track; 0: the disc is damaged
        QTest::newRow("one record") << "one" << 297;
        QTest::newRow("two sections, one after the other") << "sections" << 297;
        QTest::newRow("three sections") << "three sections" << 297;
        QTest::newRow("two sections with a gap") << "gap" << 0;
        QTest::newRow("a section of part of a sector, then another") << "part sector" << 0;
        QTest::newRow("a record of 4 GB") << "4 GB" << 0;
    }
    void directoryRecordsOfATrack()
    {
        QFETCH(QString, records);
        QFETCH(int, firstSectors);
        QByteArray bin = readBytes(image.bin);
        const qsizetype first = recordOf(bin, "MPEGAV/AVSEQ01.DAT");
        const QByteArray record = bin.mid(first, quint8(bin[first]));
        const std::uint32_t lsn = little32(record, 2);
        const std::uint32_t sectors = little32(record, 10) / 2048;
        QCOMPARE(sectors, 297u);
        // The record split into sections of these many sectors (the last one
        // the rest), the next starting that far after the one before ends.
        const auto split = [&](QList<std::uint32_t> counts, std::uint32_t gap, std::uint32_t lessBytes = 0) {
            QByteArray sections;
            std::uint32_t at = lsn, left = sectors;
            counts.append(0);
            for (qsizetype i = 0; i < counts.size(); ++i) {
                const bool last = i == counts.size() - 1;
                const std::uint32_t count = last ? left : counts[i];
                QByteArray r = record;
                putBothWays(r, 2, at);
                putBothWays(r, 10, count * 2048 - (last ? 0 : lessBytes));
                if (!last)
                    r[25] = char(quint8(r[25]) | 0x80); // more sections follow
                sections += r;
                at += count + gap;
                left -= count;
            }
            // The folder's sector keeps its length: its unused end is zeros.
            const qsizetype sectorEnd = dataOf(std::uint32_t(first / rawSector)) + 2048;
            bin.replace(first, record.size(), sections);
            bin.remove(sectorEnd, sections.size() - record.size());
        };
        if (records == QLatin1String("sections"))
            split({100}, 0);
        else if (records == QLatin1String("three sections"))
            split({100, 50}, 0);
        else if (records == QLatin1String("gap"))
            split({100}, 5);
        else if (records == QLatin1String("part sector"))
            split({100}, 0, 1);
        else if (records == QLatin1String("4 GB"))
            putBothWays(bin, first + 10, 0xFFFFF800u);
        writeBytes(image.bin, bin);

        DiscError error = DiscError::None;
        const std::unique_ptr<VideoCdDisc> disc = VideoCdDisc::open(image.cue, &error);
        const std::optional<DiscFile> track = VideoCdDisc::findFile(image.cue, "/MPEGAV/AVSEQ01.DAT", &error);
        if (firstSectors == 0) {
            QVERIFY(!disc);
            QVERIFY(!track);
            QCOMPARE(error, DiscError::BadImage);
            return;
        }
        QVERIFY(disc && track);
        QCOMPARE(disc->tracks().size(), 2);
        QCOMPARE(disc->tracks().first().sectors, std::uint32_t(firstSectors));
        QCOMPARE(track->sectors, std::uint32_t(firstSectors));
        QCOMPARE(track->size, std::uint64_t(firstSectors) * sectorBytes);
        DiscFileReader whole(VideoCdDisc::openForReading(image.cue, &error), *track);
        QCOMPARE(std::uint64_t(readAll(whole).size()), track->size);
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
