// The entry points of Video CD and Super Video CD tracks as the player asks
// for them, by the names it plays a track by: read from images made with
// vcdimager at known times, from a drive and from a disc mounted from it;
// none for discs and files that have none; and lists of them that are
// damaged or crafted are refused with the disc still playing.
#include "disc/drives.h"
#include "disc/trackentrypoints.h"
#include "disc/videocddisc.h"
#include "videocdfixture.h"

#include <QtTest>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The times vcdimager was asked for are the starts of groups of pictures;
// the reading may be a frame off where the stream starts.
constexpr std::uint32_t toleranceMs = 50;

QString differences(const QList<std::uint32_t>& got, const QList<std::uint32_t>& want)
{
    bool same = got.size() == want.size();
    for (qsizetype i = 0; same && i < got.size(); ++i)
        same = qAbs(qint64(got[i]) - qint64(want[i])) <= toleranceMs;
    if (same)
        return QString();
    QStringList g, w;
    for (std::uint32_t ms : got)
        g << QString::number(ms);
    for (std::uint32_t ms : want)
        w << QString::number(ms);
    return QStringLiteral("got %1, want %2").arg(g.join(QLatin1Char(',')), w.join(QLatin1Char(',')));
}

QByteArray trackPath(const QByteArray& disc, int track)
{
    const QByteArray number = QByteArray::number(track).rightJustified(2, '0');
    return disc == "svcd" ? "/MPEG2/AVSEQ" + number + ".MPG" : "/MPEGAV/AVSEQ" + number + ".DAT";
}
} // namespace

class TestVideoCdEntries : public QObject {
    Q_OBJECT
    VideoCdImage image;

    // An optical drive of the test's own, holding the image, mounted on a
    // folder that holds the disc's tracks as files; path: the track there.
    QByteArray mountedTrack(const QByteArray& disc, int track)
    {
        const QByteArray device = anyBlockDevice();
        if (device.isEmpty())
            return QByteArray();
        const QByteArray drive = image.folder + "/dev/sr0";
        ::mkdir((image.folder + "/dev").constData(), 0700);
        if (::symlink(device.constData(), drive.constData()) != 0)
            qFatal("cannot make the drive");
        const QByteArray root = image.folder + "/Mounted 'CD' \xfb";
        const QByteArray path = root + trackPath(disc, track);
        ::mkdir(root.constData(), 0700);
        ::mkdir(path.left(path.lastIndexOf('/')).constData(), 0700);
        writeBytes(path, "not read: the drive is");
        const auto escaped = [](QByteArray field) { return field.replace('\\', "\\134").replace(' ', "\\040"); };
        writeBytes(image.folder + "/mounts", escaped(drive) + ' ' + escaped(root) + " iso9660 ro 0 0\n");
        SetMountsFileName(image.folder + "/mounts");
        SetDriveStandIn(drive, image.cue);
        return path;
    }

    // The disc's entries file as the image holds it.
    qsizetype entriesAt(const QByteArray& bin) const
    {
        return dataOf(little32(bin, recordOf(bin, image.disc == "svcd" ? "SVCD/ENTRIES.SVD" : "VCD/ENTRIES.VCD") + 2));
    }

private slots:
    void initTestCase()
    {
        static QTemporaryDir temporary;
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    }
    void cleanup()
    {
        SetDriveStandIn(QByteArray(), QByteArray());
        SetMountsFileName(QByteArray());
    }

    void readBackAtTheirTimes_data()
    {
        QTest::addColumn<QByteArray>("disc");
        QTest::addColumn<int>("track");
        QTest::addColumn<QByteArray>("way");
        for (const char* disc : {"entries", "svcd"}) {
            for (int track = 1; track <= 3; ++track)
                QTest::addRow("%s, track %d of the image", disc, track) << QByteArray(disc) << track << QByteArray("image");
            QTest::addRow("%s, the image named by itself", disc) << QByteArray(disc) << 1 << QByteArray("itself");
            QTest::addRow("%s, in lower case", disc) << QByteArray(disc) << 3 << QByteArray("lower case");
            QTest::addRow("%s, from a drive", disc) << QByteArray(disc) << 3 << QByteArray("drive");
            QTest::addRow("%s, mounted from a drive", disc) << QByteArray(disc) << 1 << QByteArray("mounted");
        }
    }
    void readBackAtTheirTimes()
    {
        QFETCH(QByteArray, disc);
        QFETCH(int, track);
        QFETCH(QByteArray, way);
        image.make(disc);
        QByteArray path = image.cue + trackPath(disc, track);
        if (way == "itself") {
            path = image.cue;
        } else if (way == "lower case") {
            path = image.cue + trackPath(disc, track).toLower();
        } else if (way == "drive") {
            const QByteArray device = anyBlockDevice();
            if (device.isEmpty())
                QSKIP("no block device to stand in for a drive");
            SetDriveStandIn(device, image.cue);
            path = device + trackPath(disc, track);
        } else if (way == "mounted") {
            path = mountedTrack(disc, track);
            if (path.isEmpty())
                QSKIP("no block device to stand in for a drive");
        }
        const QList<std::uint32_t> entries = TrackEntryPoints(path);
        const QString wrong = differences(entries, knownEntryPoints[track - 1]);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void noneWhereThereAreNone_data()
    {
        QTest::addColumn<QByteArray>("path");
        // Paths starting with "~" are of the copied disc, "=" of the generated media.
        QTest::newRow("a Video CD 2.0 that lists only its tracks") << QByteArray("~disc/MPEGAV/AVSEQ01.DAT");
        QTest::newRow("a Video CD 1.1") << QByteArray("~vcd11/MPEGAV/AVSEQ02.DAT");
        QTest::newRow("a track with none between others'") << QByteArray("~entries/MPEGAV/AVSEQ02.DAT");
        QTest::newRow("the Nero image of a Super Video CD") << QByteArray("=vcd/svcd.nrg/MPEG2/AVSEQ01.MPG");
        QTest::newRow("the entries file itself") << QByteArray("~entries/VCD/ENTRIES.VCD");
        QTest::newRow("a file the disc does not have") << QByteArray("~entries/MPEGAV/AVSEQ09.DAT");
        QTest::newRow("a data CD's file") << QByteArray("=vcd/data.cue/MPEGAV/AVSEQ01.DAT");
        QTest::newRow("an image that is no Video CD") << QByteArray("=vcd/data.cue");
        QTest::newRow("a movie file") << QByteArray("=seconds-vcd1.mpg");
        QTest::newRow("a folder") << QByteArray("=vcd");
        QTest::newRow("nothing there") << QByteArray("=missing.mpg");
        QTest::newRow("a relative name") << QByteArray("vcd/entries.cue/MPEGAV/AVSEQ01.DAT");
    }
    void noneWhereThereAreNone()
    {
        QFETCH(QByteArray, path);
        if (path.startsWith('~')) {
            const qsizetype slash = path.indexOf('/');
            image.make(path.mid(1, slash - 1));
            path = image.cue + path.mid(slash);
        } else if (path.startsWith('=')) {
            path = mediaPath(path.mid(1));
        }
        QCOMPARE(TrackEntryPoints(path), QList<std::uint32_t>());
    }

    // The disc's list of entry points changed in place, as a damaged or
    // crafted disc has it: refused whole with the disc playing as before,
    // or with the one entry that names a place the disc has not.
    void damagedListsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("disc");
        QTest::addColumn<QByteArray>("at"); // the bytes written at "offset", hex
        QTest::addColumn<int>("offset");    // into the entries file; below 0: into its directory record
        QTest::addColumn<QList<std::uint32_t>>("firstTrack"); // what is left of its entry points
        const QList<std::uint32_t> none;
        // The offset-16 rows change the first track's first entry point.
        const struct {
            const char* damage;
            const char* at;
            int offset;
            QList<std::uint32_t> left;
        } damages[] = {
            {"a count of 0xFFFF", "ffff", 10, none},
            {"a count of 501", "01f5", 10, none},
            {"a count of 500 over eight entries", "01f4", 10, none},
            {"a track that is no decimal", "1a", 12, none},
            {"the data track", "01", 12, none},
            {"a track the disc does not have", "05", 12, none},
            {"an entry in another track than it names", "03", 16, none},
            {"an entry before the disc's first sector", "02000100", 16, none},
            {"an entry in the data track", "02000430", 16, none},
            {"seconds that are no decimal", "0200a000", 16, none},
            {"an entry past the disc's end", "02700000", 16, {4000}},
            {"the file's record claims no bytes", "00000000", -10, none},
            {"the file's record points past the disc", "ffff0000", -2, none},
        };
        for (const char* disc : {"entries", "svcd"})
            for (const auto& d : damages)
                QTest::addRow("%s, %s", disc, d.damage) << QByteArray(disc) << QByteArray::fromHex(d.at) << d.offset
                                                        << d.left;
    }
    void damagedListsAreRefused()
    {
        QFETCH(QByteArray, disc);
        QFETCH(QByteArray, at);
        QFETCH(int, offset);
        QFETCH(QList<std::uint32_t>, firstTrack);
        image.make(disc);
        QByteArray bin = readBytes(image.bin);
        const QByteArray entriesFile = disc == "svcd" ? "SVCD/ENTRIES.SVD" : "VCD/ENTRIES.VCD";
        // A record's extent is at 2 and its size at 10, both ways round.
        const qsizetype place = offset >= 0 ? entriesAt(bin) + offset : recordOf(bin, entriesFile) - offset;
        bin.replace(place, at.size(), at);
        if (offset < 0) { // the other way round too
            QByteArray reversed = at;
            std::reverse(reversed.begin(), reversed.end());
            bin.replace(place + 4, reversed.size(), reversed);
        }
        writeBytes(image.bin, bin);

        const QString wrong = differences(TrackEntryPoints(image.cue + trackPath(disc, 1)), firstTrack);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(TrackEntryPoints(image.cue + trackPath(disc, 3)).size(), firstTrack.isEmpty() ? 0 : 3);
        DiscError error = DiscError::ReadFailed;
        const std::unique_ptr<VideoCdDisc> opened = VideoCdDisc::open(image.cue, &error);
        QVERIFY(opened);
        QCOMPARE(opened->tracks().size(), 3);
        QVERIFY(VideoCdDisc::findFile(image.cue, trackPath(disc, 1), &error, 8000, true));
    }

    // The Video CD library takes a disc whose entries file is not one for
    // no Video CD at all; such a disc is refused as that, and nothing else.
    void anEntriesFileOfAnotherKindIsNoVideoCd_data()
    {
        QTest::addColumn<QByteArray>("disc");
        QTest::newRow("Video CD") << QByteArray("entries");
        QTest::newRow("Super Video CD") << QByteArray("svcd");
    }
    void anEntriesFileOfAnotherKindIsNoVideoCd()
    {
        QFETCH(QByteArray, disc);
        image.make(disc);
        QByteArray bin = readBytes(image.bin);
        bin.replace(entriesAt(bin), 8, "ENTRYXXX");
        writeBytes(image.bin, bin);
        QCOMPARE(TrackEntryPoints(image.cue + trackPath(disc, 1)), QList<std::uint32_t>());
        DiscError error = DiscError::None;
        QVERIFY(!VideoCdDisc::open(image.cue, &error));
        QCOMPARE(error, DiscError::NotVideoCD);
    }

    // An image cut short inside a track keeps the entry points before the
    // cut; those after it name sectors the image has lost.
    void aCutImageKeepsTheEntryPointsItHas()
    {
        image.make("entries");
        // Track 3 from sector 1794, its entry points at 1893, 2042, 2191.
        QVERIFY(::truncate(image.bin.constData(), 1960 * rawSector) == 0);
        const QString wrong = differences(TrackEntryPoints(image.cue + trackPath("entries", 3)), {1000});
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        const QString first = differences(TrackEntryPoints(image.cue + trackPath("entries", 1)), {2000, 4000});
        QVERIFY2(first.isEmpty(), qPrintable(first));
    }
};

QTEST_MAIN(TestVideoCdEntries)
#include "test_videocdentries.moc"
