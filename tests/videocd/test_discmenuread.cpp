// The menus of Video CDs made with vcdxbuild, as the disc reader reads them
// from an image and from a drive, and as the player keeps them for the
// disc's first track when the disc goes into a list (named, or found by the
// Video CD search, mounted or not). Crafted discs: the reader answers, its
// answer as strict as ever, with the menus left out or their references to
// nothing marked, and the tracks as they were.
#include "disc/controlanswer.h"
#include "disc/discmenus.h"
#include "disc/drives.h"
#include "disc/videocddisc.h"
#include "disc/videocdsearch.h"
#include "videocdfixture.h"

#include <QtTest>

#include <sys/stat.h>

namespace {
// Compared byte for byte with WriteControlLines, so the order of the keys matters as well. A dash
// stands for a reference the list does not have. Choices count from base, so choice 1 leads to
// list 2, which plays t1 and goes back to list 1.
const QByteArray menuLines
    = "control start=1\n"
      "segment number=1 path=/SEGMENT/ITEM0001.DAT picture=still\n"
      "list kind=select id=1 previous=- next=- return=- item=s1 base=1 choices=2,3,4 loops=1 delayed=0 timeout=- "
      "wait=forever\n"
      "list kind=play id=2 previous=1 next=1 return=1 items=t1 wait=0\n"
      "list kind=play id=3 previous=1 next=1 return=1 items=t2 wait=0\n"
      "list kind=play id=4 previous=1 next=1 return=1 items=t3 wait=0\n";

// As above for a disc of two tracks, with segment files ending in MPG and play lists that have no
// previous list or return.
const QByteArray svcdMenuLines
    = "control start=1\n"
      "segment number=1 path=/SEGMENT/ITEM0001.MPG picture=still\n"
      "list kind=select id=1 previous=- next=- return=- item=s1 base=1 choices=2,3 loops=1 delayed=0 timeout=- "
      "wait=forever\n"
      "list kind=play id=2 previous=- next=1 return=- items=t1 wait=0\n"
      "list kind=play id=3 previous=- next=1 return=- items=t2 wait=0\n";

// The entry point's time as the stream tells it, which the reader finds.
QByteArray listsLines(std::uint32_t entryMs)
{
    // The time is put in by the caller, so the same text serves for a disc as read, with its
    // measured time, and for the crafted ones, where it is set to 0.
    return "control start=1\n"
           "segment number=1 path=/SEGMENT/ITEM0001.DAT picture=still\n"
           "segment number=2 path=/SEGMENT/ITEM0002.DAT picture=still\n"
           "segment number=3 path=/SEGMENT/ITEM0003.DAT picture=motion\n"
           "entry number=2 track=1 ms="
        + QByteArray::number(entryMs)
        + "\n"
          "list kind=select id=1 previous=- next=5 return=- item=s1 base=1 choices=2,4,5,6,7,1,1,1,1,1,1,8 loops=1 "
          "delayed=0 timeout=- wait=forever\n"
          "list kind=play id=2 previous=- next=3 return=1 items=t1 wait=3\n"
          "list kind=select id=3 previous=- next=- return=1 item=s2 base=1 choices=1 loops=1 delayed=0 timeout=4 "
          "wait=2\n"
          "list kind=play id=4 previous=- next=1 return=1 items=t2,t3 wait=0\n"
          "list kind=select id=5 previous=1 next=- return=1 item=s3 base=1 choices=1 loops=3 delayed=1 timeout=1 "
          "wait=1\n"
          "list kind=end id=6\n"
          "list kind=play id=7 previous=- next=1 return=1 items=e2 wait=0\n"
          "list kind=play id=8 previous=1 next=1 return=1 items=t3 wait=0\n";
}

qsizetype fileAt(const QByteArray& bin, const char* path)
{
    // Bytes 2 to 5 of an ISO 9660 directory record hold the file's first sector, low byte first;
    // dataOf turns it into a place in the image.
    return dataOf(little32(bin, recordOf(bin, path) + 2));
}

// The disc's control files store their numbers high byte first, unlike the little-endian field
// read above. The bytes are written over those already there, so the image keeps its length and
// other places stay valid.
void put16(QByteArray& bin, qsizetype at, std::uint16_t v)
{
    bin[at] = char(v >> 8);
    bin[at + 1] = char(v);
}

void put32(QByteArray& bin, qsizetype at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bin[at + i] = char(v >> (24 - 8 * i));
}

QByteArray linesOf(const VideoCdDisc& disc)
{
    // Empty when the disc has no menus, which is how the crafted rows expect menus to be left out.
    return disc.control() ? WriteControlLines(*disc.control()) : QByteArray();
}
} // namespace

// The image is shared by the tests, and each of them makes the disc it needs before it reads
// anything.
class TestDiscMenuRead : public QObject {
    Q_OBJECT
    VideoCdImage image;

    // The entry point of the "lists" disc, read by the reader: a time near
    // its second, as the stream counts it.
    std::uint32_t entryMs(const VideoCdDisc& disc) const
    {
        // Gives 0 both without menus and without entry point 2, so the lower bound of 1000 in the
        // test also catches a missing entry.
        const DiscEntryPlace* e = disc.control() ? disc.control()->entry(2) : nullptr;
        return e ? e->ms : 0;
    }

    // A drive nobody mounted, holding the image, as the search finds drives.
    QByteArray unmountedDrive()
    {
        // Any block device will do, as its own content is replaced by the image further down.
        // Without one the result is empty and the caller skips its test.
        const QByteArray device = anyBlockDevice();
        if (device.isEmpty())
            return QByteArray();
        // The search gets a devices folder of its own, in which sr0 links to the device, so that
        // the machine's real drives do not take part.
        const QByteArray devices = image.folder + "/dev";
        ::mkdir(devices.constData(), 0700);
        if (::symlink(device.constData(), (devices + "/sr0").constData()) != 0)
            qFatal("cannot make the drive");
        SetDevicesFolder(devices);
        // An empty mounts file makes the drive count as not mounted.
        writeBytes(image.folder + "/mounts", "");
        SetMountsFileName(image.folder + "/mounts");
        SetDriveStandIn(device, image.cue);
        return device;
    }

private slots:
    void initTestCase()
    {
        // Static, so that the folder lasts until the program ends and is removed then; a local one
        // would be gone before the first test. TMPDIR makes temporary files of this process go
        // there.
        static QTemporaryDir temporary;
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    }
    void cleanup()
    {
        // Runs after each row, also after a failed or skipped one. These settings live outside the
        // test object, so a drive left set here would be found by the next test.
        SetDriveStandIn(QByteArray(), QByteArray());
        SetDevicesFolder(QByteArray());
        SetMountsFileName(QByteArray());
    }

    void menusAsTheReaderGivesThem_data()
    {
        QTest::addColumn<QByteArray>("disc");
        QTest::addColumn<bool>("drive");
        QTest::newRow("a menu of three tracks, the image") << QByteArray("menu") << false;
        QTest::newRow("lists of every kind, the image") << QByteArray("lists") << false;
        // The same disc as in the row before, by another way: both have to give the same lines.
        QTest::newRow("lists of every kind, from a drive") << QByteArray("lists") << true;
        QTest::newRow("a Super Video CD's menu, the image") << QByteArray("svcdmenu") << false;
        QTest::newRow("a Video CD 2.0 without menus") << QByteArray("entries") << false;
    }
    void menusAsTheReaderGivesThem()
    {
        QFETCH(QByteArray, disc);
        QFETCH(bool, drive);
        image.make(disc);
        QByteArray source = image.cue;
        // The path opened is then that of the device, while what is read through it comes from the
        // image.
        if (drive) {
            source = anyBlockDevice();
            if (source.isEmpty())
                QSKIP("no block device to stand in for a drive");
            SetDriveStandIn(source, image.cue);
        }
        DiscError error = DiscError::None;
        const std::unique_ptr<VideoCdDisc> read = VideoCdDisc::open(source, &error);
        QVERIFY(read);
        // The Super Video CD is made with two tracks, the other discs with three.
        QCOMPARE(read->tracks().size(), disc == "svcdmenu" ? 2 : 3);
        if (disc == "entries") {
            QVERIFY(!read->control());
            return;
        }
        if (disc == "lists") {
            // Checked by itself before the lines are compared: the expected text is built from
            // this very value, so that comparison could not show a wrong time.
            QVERIFY2(entryMs(*read) >= 1000 && entryMs(*read) < 1500, qPrintable(QString::number(entryMs(*read))));
            QCOMPARE(linesOf(*read), listsLines(entryMs(*read)));
        } else if (disc == "svcdmenu") {
            QCOMPARE(linesOf(*read), svcdMenuLines);
        } else {
            QCOMPARE(linesOf(*read), menuLines);
        }
    }

    void keptForTheDiscsFirstTrack()
    {
        image.make("menu");
        // Expanding the image also keeps its menus, to be looked up afterwards by the name of the
        // first track.
        const std::optional<QList<QByteArray>> names = ExpandDiscImage(image.cue);
        QVERIFY(names);
        QCOMPARE(names->size(), 3);
        const std::optional<DiscMenus> menus = DiscMenusStartingAt(names->first());
        QVERIFY(menus);
        QCOMPARE(menus->tracks, *names);
        QCOMPARE(menus->segments.value(1), image.cue + "/SEGMENT/ITEM0001.DAT");
        // Tracks are numbered from 1 and the list of names from 0, so track 2 is names->at(1).
        QCOMPARE(menus->nameOf({DiscItemRef::Track, 2}), names->at(1));
        // The menus are found by the first track alone, although they name the others too.
        QVERIFY(!DiscMenusStartingAt(names->at(1)));
        // The same image made anew without menus: none kept any more.
        image.disc = "entries";
        writeBytes(image.bin, image.generated(".bin"));
        image.writeCue("\"Track 'one' \xff.bin\"");
        // The new disc gives the same names as the old one, so menus left from before would still
        // be found under them. Expanding again has to drop them.
        QCOMPARE(ExpandDiscImage(image.cue), names);
        QVERIFY(!DiscMenusStartingAt(names->first()));
    }

    void keptByTheSearchOfAnUnmountedDrive()
    {
        image.make("menu");
        const QByteArray device = unmountedDrive();
        if (device.isEmpty())
            QSKIP("no block device to stand in for a drive");
        const std::optional<VideoCDFound> found = FindVideoCD();
        QVERIFY(found);
        // Nothing is mounted, so the names are made of the device's path and the path on the disc.
        QCOMPARE(found->names.first(), device + "/MPEGAV/AVSEQ01.DAT");
        const std::optional<DiscMenus> menus = DiscMenusStartingAt(found->names.first());
        QVERIFY(menus);
        QCOMPARE(menus->segments.value(1), device + "/SEGMENT/ITEM0001.DAT");
    }

    void keptByTheSearchOfAMountedDrive()
    {
        // The drive's disc mounted on a folder whose files are named in
        // lower case, as Linux shows a Video CD's: the menus name them so.
        image.make("menu");
        const QByteArray device = anyBlockDevice();
        if (device.isEmpty())
            QSKIP("no block device to stand in for a drive");
        const QByteArray drive = image.folder + "/dev/sr0";
        ::mkdir((image.folder + "/dev").constData(), 0700);
        QVERIFY(::symlink(device.constData(), drive.constData()) == 0);
        const QByteArray root = image.folder + "/Mounted 'CD'";
        for (const char* folder : {"", "/mpegav", "/segment"})
            ::mkdir((root + folder).constData(), 0700);
        // The files need the right names and no more: content like this could not yield tracks or
        // menus, so those have to come from the drive.
        for (const char* file : {"/mpegav/avseq01.dat", "/mpegav/avseq02.dat", "/mpegav/avseq03.dat",
                                 "/segment/item0001.dat"})
            writeBytes(root + file, "not read: the drive is");
        // Fields of a mounts file are parted by blanks, so a blank inside one is written \\040 and
        // a backslash \\134. The backslash has to be replaced first, or the one in \\040 would be
        // escaped again. The folder's name becomes Mounted\\040'CD'.
        const auto escaped = [](QByteArray field) { return field.replace('\\', "\\134").replace(' ', "\\040"); };
        writeBytes(image.folder + "/mounts", escaped(drive) + ' ' + escaped(root) + " iso9660 ro 0 0\n");
        SetMountsFileName(image.folder + "/mounts");
        SetDriveStandIn(drive, image.cue);
        const std::optional<VideoCDFound> found = FindVideoCD();
        QVERIFY(found);
        QCOMPARE(found->names.size(), 3);
        const std::optional<DiscMenus> menus = DiscMenusStartingAt(found->names.first());
        QVERIFY(menus);
        // The disc itself says /SEGMENT/ITEM0001.DAT; the name kept is the one the mounted folder
        // shows, in lower case.
        QCOMPARE(menus->segments.value(1), root + "/segment/item0001.dat");
        QVERIFY(menus->tracks.contains(root + "/mpegav/avseq02.dat"));
    }

    // Crafted menus: the reader answers (it was not ended for its time or
    // its memory), the tracks are there, and the menus are left out or
    // their references to nothing marked.
    void craftedMenus_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QByteArray>("expected"); // the menus' lines; empty: none
        // Time 0, because the test puts 0 in place of the measured time before it compares.
        const QByteArray sound = listsLines(0);
        QTest::newRow("INFO names list 2 to open on")
            << QStringLiteral("list 2") << QByteArray(sound).replace("control start=1", "control start=2");
        // An exclamation mark stands for a reference that leads nowhere, while a dash means that
        // there is none.
        QTest::newRow("a choice past the end of the file")
            << QStringLiteral("choice") << QByteArray(sound).replace("choices=2,4,", "choices=2,!,");
        QTest::newRow("a track the disc has not")
            << QStringLiteral("track") << QByteArray(sound).replace("items=t1 wait=3", "items=! wait=3");
        // Segment 3 loses its line because no list shows it any more, and list 5 is left with a
        // marked item.
        QTest::newRow("a segment the disc has not")
            << QStringLiteral("segment")
            << QByteArray(sound)
                   .replace("segment number=3 path=/SEGMENT/ITEM0003.DAT picture=motion\n", "")
                   .replace("item=s3", "item=!");
        QTest::newRow("a list that names itself")
            << QStringLiteral("itself") << QByteArray(sound).replace("items=t2,t3 wait=0", "items=t2,t3 wait=0")
                                               .replace("list kind=play id=4 previous=- next=1",
                                                        "list kind=play id=4 previous=- next=4");
        QTest::newRow("the first list past the end") << QStringLiteral("first") << QByteArray();
        QTest::newRow("a count of 65,535 lists") << QStringLiteral("lists") << QByteArray();
        QTest::newRow("a count of 65,535 segment units") << QStringLiteral("units") << QByteArray();
        QTest::newRow("a PSD larger than a disc's") << QStringLiteral("psd") << QByteArray();
        // Not lines but a mark for the test, which then counts lists and choices instead of
        // comparing text.
        QTest::newRow("a LOT whose every list is the first") << QStringLiteral("all first") << QByteArray("all");
        QTest::newRow("offsets in another unit") << QStringLiteral("unit") << QByteArray();
    }
    void craftedMenus()
    {
        QFETCH(QString, damage);
        QFETCH(QByteArray, expected);
        image.make("lists");
        QByteArray bin = readBytes(image.bin);
        // The damage below is written straight into these three files inside the image. Their
        // places depend on the disc, the offsets within them on its lists, so a change to the
        // \"lists\" disc can move what is hit.
        const qsizetype psd = fileAt(bin, "VCD/PSD.VCD");
        const qsizetype lot = fileAt(bin, "VCD/LOT.VCD");
        const qsizetype info = fileAt(bin, "VCD/INFO.VCD");
        if (damage == QLatin1String("list 2")) {
            bin[info + 43] = char(bin[info + 43] | 0x20);
        } else if (damage == QLatin1String("choice")) {
            // List 1 starts the PSD, and its choices begin after 20 bytes at two bytes each, so
            // this is the second one. Offsets count in units of 8 bytes: 0x7000 means byte 229376,
            // far past the end.
            put16(bin, psd + 20 + 2, 0x7000);
        } else if (damage == QLatin1String("track")) {
            // List 1 takes 20 + 12 * 2 = 44 bytes, rounded up to 48, so list 2 starts at 6 * 8.
            // Its first item is 14 bytes in, and 98 names no track on a disc of three.
            put16(bin, psd + 6 * 8 + 14, 98);
        } else if (damage == QLatin1String("segment")) {
            // List 5 starts at 14 * 8 and has its item 18 bytes in.
            put16(bin, psd + 14 * 8 + 18, 1000 + 1500);
        } else if (damage == QLatin1String("itself")) {
            // List 4 starts at 11 * 8, so an offset of 11 in its next field leads back to itself.
            // The reader must not follow that for ever.
            put16(bin, psd + 11 * 8 + 6, 11);
        } else if (damage == QLatin1String("first")) {
            // The list offsets begin two bytes into the LOT, so this is the one for the first
            // list.
            put16(bin, lot + 2, 0x7FFF);
        } else if (damage == QLatin1String("lists")) {
            put16(bin, info + 52, 0xFFFF);
        } else if (damage == QLatin1String("units")) {
            put16(bin, info + 54, 0xFFFF);
        } else if (damage == QLatin1String("psd")) {
            put32(bin, info + 44, 0xFFFFFFFF);
        } else if (damage == QLatin1String("all first")) {
            // As many lists as a LOT holds, every one of them list 1.
            put16(bin, info + 52, 32767);
            for (int n = 0; n < 32767; ++n)
                put16(bin, lot + 2 + 2 * n, 0);
        } else if (damage == QLatin1String("unit")) {
            bin[info + 51] = 16;
        }
        writeBytes(image.bin, bin);
        DiscError error = DiscError::None;
        const std::unique_ptr<VideoCdDisc> read = VideoCdDisc::open(image.cue, &error);
        // The menus' damage must not cost the tracks: the disc still opens, even when its menus
        // are dropped altogether.
        QVERIFY2(read, qPrintable(QString::number(int(error))));
        QCOMPARE(read->tracks().size(), 3);
        if (expected == "all") {
            // Every list reached from the first, numbered as they are reached.
            QVERIFY(read->control());
            // The LOT claims 32767 lists, yet the eight of the disc come out, each once. The first
            // list keeps all 12 choices, although several lead to the same list.
            QCOMPARE(read->control()->lists.size(), 8);
            QCOMPARE(read->control()->lists.first().choices.size(), 12);
            return;
        }
        // The entry point's time is the stream's; the rest is the disc's.
        QByteArray got = linesOf(*read);
        // Without menus the time is 0 and the text empty, so the replacement changes nothing.
        got.replace(QByteArray("ms=") + QByteArray::number(entryMs(*read)), "ms=0");
        QCOMPARE(got, expected);
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestDiscMenuRead)
#include "test_discmenuread.moc"
