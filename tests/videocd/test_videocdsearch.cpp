// Finding a Video CD in the drives of a mounts table made by the test, the
// Video CD command and the automatic start, and disc images in the list.
#include "platform/application.h"
#include "platform/options.h"
#include "disc/videocdsearch.h"
#include "disc/drives.h"
#include "../player/playerfixture.h"
#include "videocdfixture.h"

#include <QAction>
#include <QDir>
#include <QtTest>

#include <unistd.h>

// Each test builds fake discs as plain folders below one temporary folder, writes a mounts table
// naming them, and points the search code at that table. The drive, cdLine, tracks and mounts
// helpers are used in that order: folders and files first, then the table that makes them drives.
// The early tests ask the search functions directly; the later ones go through the player of the
// fixture and read its list, state and recorded commands. Table, options, devices folder and
// program name are process-wide settings, so init and cleanup set and reset them around every test
// and data row.
class TestVideoCdSearch : public QObject {
    Q_OBJECT
    PlayerFixture f;
    // Made anew by init for each data row, so no drive or table outlives the row that wrote it.
    std::unique_ptr<QTemporaryDir> root;
    QByteArray base;   // folder of the fake drives, with awkward bytes in its name
    // Kept as bytes so that cleanup can hand it straight to chdir.
    QByteArray startFolder;

    // A drive: its mount point below base; the table's fields escaped as the kernel does.
    QByteArray drive(const QByteArray& name)
    {
        const QByteArray path = base + '/' + name;
        ::mkdir(path.constData(), 0700);
        return path;
    }
    // The backslash has to be replaced first: done last, it would double the backslashes the other
    // two bring in, and a space would end as \134040 instead of \040.
    static QByteArray escaped(QByteArray field)
    {
        return field.replace('\\', "\\134").replace(' ', "\\040").replace('\t', "\\011");
    }
    // Replaces the whole table, so a test gives all its lines in one call. An empty list still
    // writes a file, holding a single line break, which makes a table without drives rather than a
    // missing one.
    void mounts(const QList<QByteArray>& lines)
    {
        writeBytes(base + "/mounts", lines.join('\n') + '\n');
        SetMountsFileName(base + "/mounts");
    }
    // The default device is a loop device, not an optical one, so with it the file system type
    // alone decides whether the line is a CD-ROM: iso9660 makes it one, ext4 does not.
    QByteArray cdLine(const QByteArray& mountPoint, const QByteArray& type = "iso9660",
                      const QByteArray& device = "/dev/loop7")
    {
        return escaped(device) + ' ' + escaped(mountPoint) + ' ' + type + " ro 0 0";
    }
    // The drive must have been made before, as mkdir creates one level only. Each track is a
    // single byte: the search goes by names, and nothing here can really be decoded.
    void tracks(const QByteArray& drive, const QByteArray& folder, const QList<QByteArray>& names)
    {
        ::mkdir((drive + '/' + folder).constData(), 0700);
        for (const QByteArray& n : names)
            writeBytes(drive + '/' + folder + '/' + n, "x");
    }

private slots:
    void initTestCase()
    {
        PlayerFixture::initTestCase();
        startFolder = QFile::encodeName(QDir::currentPath());
    }
    void init()
    {
        f.init();
        root = std::make_unique<QTemporaryDir>();
        base = QFile::encodeName(root->path()) + "/drives";
        ::mkdir(base.constData(), 0700);
        // Only the name is set here; tests that need options write the file themselves. The
        // program is placed in a folder that is on no drive, and the devices folder does not exist
        // yet, so drives of the machine running the test have no part in the results.
        SetOptionsFileName(base + "/options.ini");
        Application::setExeName(base + "/elsewhere/merlodisc");
        SetDevicesFolder(base + "/dev");
    }
    void cleanup()
    {
        f.cleanup();
        SetMountsFileName(QByteArray());
        SetOptionsFileName(QByteArray());
        SetDevicesFolder(QByteArray());
        Application::setExeName(QByteArray());
        // The working folder belongs to the whole process, so it goes back to where it was before
        // the tree below base is removed, and the next test starts from the same place.
        QVERIFY(::chdir(startFolder.constData()) == 0);
        removeTree(base);
        root.reset();
    }

    void mountsTable()
    {
        const QByteArray odd = drive("CD \"one\" \xff\tx");
        const QByteArray hd = drive("data");
        // Six lines give four drives: "garbage" has no fields to read, and the data folder is
        // named twice, first as ext4 on a disk, then as udf on /dev/sr1.
        mounts({"garbage", cdLine(odd), "/dev/sda1 " + escaped(hd) + " ext4 rw 0 0", cdLine(hd, "udf", "/dev/sr1"),
                "/dev/sr0 /media/disc vfat ro 0 0", "/dev/sdb1 " + escaped(base) + "/usb ext4 rw 0 0"});
        const QList<MountedDrive> drives = MountedDrives();
        QList<QByteArray> roots;
        for (const MountedDrive& d : drives)
            roots << d.root;
        // Sorted by root, bytes as they are; the later mount on a place hides the earlier.
        QCOMPARE(roots, QList<QByteArray>({"/media/disc/", odd + '/', hd + '/', base + "/usb/"}));
        // Index 2 is the data folder, since capital C sorts before d and d before u. Its type is
        // that of the second line for it, not ext4.
        QCOMPARE(drives[2].fsType, QByteArray("udf"));
        QCOMPARE(GetDriveType(odd), DRIVE_CDROM);
        // Asked once without and once with the slash at the end: both forms have to find the same
        // mount.
        QCOMPARE(GetDriveType(hd + '/'), DRIVE_CDROM);
        QCOMPARE(GetDriveType("/media/disc"), DRIVE_CDROM); // optical device, any file system
        QCOMPARE(GetDriveType(base + "/usb/"), DRIVE_FIXED);
        QCOMPARE(GetDriveType(base + "/nowhere"), DRIVE_NO_ROOT_DIR);
        // The mpegav folder was never made, so the root comes from comparing the path with the
        // table and not from looking at the disc.
        QCOMPARE(DriveRootOf(odd + "/mpegav/a.dat"), odd + '/');
        // One loop for both answers: the comparison on the right is false for /dev/cdrw alone,
        // which is thus expected to be refused while the other three are accepted.
        for (const char* name : {"/dev/sr0", "/dev/sr12", "/dev/cdrom", "/dev/cdrw"})
            QVERIFY2(IsOpticalDeviceName(name) == (QByteArray(name) != "/dev/cdrw"), name);
        QVERIFY(!IsOpticalDeviceName("/dev/srx"));
        QVERIFY(!IsOpticalDeviceName("/dev/sda"));
    }

    // A mounts table is named by its bytes, as every path is.
    void mountsTableWhoseNameIsNoText()
    {
        const QByteArray cd = drive("cd");
        writeBytes(base + "/mounts \xff", cdLine(cd) + '\n');
        SetMountsFileName(base + "/mounts \xff");
        QCOMPARE(MountedDrives().size(), 1);
        QCOMPARE(GetDriveType(cd), DRIVE_CDROM);
    }

    void scanOfOneDrive_data()
    {
        QTest::addColumn<QByteArray>("list");       // VideoCDList
        QTest::addColumn<QList<QByteArray>>("files"); // on the disc; a "/" at the end makes a folder
        QTest::addColumn<QList<QByteArray>>("expected"); // relative to the drive; empty: none
        QTest::addColumn<bool>("changesFolder");
        const QList<QByteArray> two{"MPEGAV/AVSEQ01.DAT", "MPEGAV/AVSEQ02.DAT"};
        const QList<QByteArray> super{"MPEG2/AVSEQ01.MPG", "MPEG2/AVSEQ02.MPG"};
        QTest::newRow("tracks") << QByteArray() << two << two << false;
        // Case is ignored in the folder name and the ending, yet the results keep the spelling on
        // the disc. The file "dat" has no ending and x.mpg has the wrong one for this folder, so
        // both are left out.
        QTest::newRow("lower case names")
            << QByteArray() << QList<QByteArray>{"mpegav/avseq01.dat", "mpegav/Other.Dat", "mpegav/x.mpg", "mpegav/dat"}
            << QList<QByteArray>{"mpegav/avseq01.dat", "mpegav/Other.Dat"} << false;
        QTest::newRow("hidden and folders left out")
            << QByteArray() << QList<QByteArray>{"MPEGAV/.AVSEQ00.DAT", "MPEGAV/AVSEQ01.DAT", "MPEGAV/sub.dat/"}
            << QList<QByteArray>{"MPEGAV/AVSEQ01.DAT"} << false;
        QTest::newRow("empty folder") << QByteArray() << QList<QByteArray>{"MPEGAV/"} << QList<QByteArray>{} << false;
        QTest::newRow("no folder") << QByteArray() << QList<QByteArray>{"VIDEO/AVSEQ01.DAT", "VIDEO/AVSEQ02.DAT"}
                                   << QList<QByteArray>{} << false;
        // The option and the file differ in case; the name returned is the one on the disc. A list
        // also brings the drive's root as the folder to change to, which plain tracks do not.
        QTest::newRow("list on the disc") << QByteArray("lists/Disc List.mls") << QList<QByteArray>{"lists/disc list.mls"}
                                          << QList<QByteArray>{"lists/disc list.mls"} << true;
        QTest::newRow("list absent: the tracks") << QByteArray("missing.mls") << two << two << false;
        // The name given exists but is a folder, so it does not count as a list and the search
        // goes on to the tracks.
        QTest::newRow("list is a folder") << QByteArray("MPEGAV") << two << two << false;
        QTest::newRow("list above the disc") << QByteArray("../options.ini") << QList<QByteArray>{"none/"}
                                             << QList<QByteArray>{} << false;
        QTest::newRow("Super Video CD") << QByteArray() << super << super << false;
        QTest::newRow("Super Video CD, lower case names")
            << QByteArray() << QList<QByteArray>{"mpeg2/avseq01.mpg", "mpeg2/x.dat", "mpeg2/.hidden.mpg", "mpeg2/y.mpg/"}
            << QList<QByteArray>{"mpeg2/avseq01.mpg"} << false;
        QTest::newRow("Super Video CD with a list on it")
            << QByteArray("svcd.mls") << super + QList<QByteArray>{"SVCD.MLS"} << QList<QByteArray>{"SVCD.MLS"} << true;
        QTest::newRow("Super Video CD, list absent") << QByteArray("svcd.mls") << super << super << false;
        // Both folders hold tracks and only those of MPEGAV come back: the two kinds are not
        // joined into one list.
        QTest::newRow("a Video CD's tracks before a Super Video CD's")
            << QByteArray() << two + super << two << false;
        // An MPEGAV folder without tracks does not end the search; MPEG2 is still looked into.
        QTest::newRow("an empty MPEGAV folder beside a Super Video CD's")
            << QByteArray() << QList<QByteArray>{"MPEGAV/"} + super << super << false;
        // The ending belongs to the folder: .DAT counts in MPEGAV and .MPG in MPEG2, so a .DAT
        // file here is no track.
        QTest::newRow("Video CD tracks in the Super Video CD's folder")
            << QByteArray() << QList<QByteArray>{"MPEG2/AVSEQ01.DAT"} << QList<QByteArray>{} << false;
    }
    void scanOfOneDrive()
    {
        QFETCH(QByteArray, list);
        QFETCH(QList<QByteArray>, files);
        QFETCH(QList<QByteArray>, expected);
        const QByteArray cd = drive("Video 'CD' \xfe");
        mounts({cdLine(cd)});
        // Everything before the last slash becomes folders. "MPEGAV/sub.dat/" splits into
        // "MPEGAV", "sub.dat" and an empty part, so two folders are made and no file. A folder
        // made for an earlier name is simply met again, as the result of mkdir is not looked at.
        for (const QByteArray& name : files) {
            const QList<QByteArray> parts = name.split('/');
            QByteArray path = cd;
            for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
                path += '/' + parts[i];
                ::mkdir(path.constData(), 0700);
            }
            if (!parts.last().isEmpty())
                writeBytes(path + '/' + parts.last(), "x");
        }
        const std::optional<VideoCDFound> found = ScanVideoCDDrive(cd + '/', list);
        // Finding nothing is an empty optional, not a result with an empty list, so a row
        // expecting no names ends here.
        QCOMPARE(found.has_value(), !expected.isEmpty());
        if (!found)
            return;
        QList<QByteArray> want;
        for (const QByteArray& e : expected)
            want << cd + '/' + e;
        QList<QByteArray> got = found->names;
        // The folder's own order is kept; compare as sets where the folder decides.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        QCOMPARE(got, want);
        QFETCH(bool, changesFolder);
        QCOMPARE(found->folder, changesFolder ? cd + '/' : QByteArray());
    }

    void onlyCdRomDrivesAreRead()
    {
        // The folder and track would do for a disc; only the ext4 disk in the table keeps them
        // from being read, whether the drive is named directly or searched for.
        const QByteArray hd = drive("hd");
        tracks(hd, "MPEGAV", {"AVSEQ01.DAT"});
        mounts({"/dev/sda1 " + escaped(hd) + " ext4 rw 0 0"});
        QVERIFY(!ScanVideoCDDrive(hd, QByteArray()));
        QVERIFY(!FindVideoCD());
    }

    void searchOrder_data()
    {
        QTest::addColumn<QList<QByteArray>>("withDisc"); // of drives a, b, own
        QTest::addColumn<QByteArray>("winner");
        // By name "own" sorts after a and b, so it can win here only because the program lies on
        // it.
        QTest::newRow("own drive first") << QList<QByteArray>{"a", "b", "own"} << QByteArray("own");
        QTest::newRow("then the first in order") << QList<QByteArray>{"b", "a"} << QByteArray("a");
        QTest::newRow("only the last") << QList<QByteArray>{"b"} << QByteArray("b");
        QTest::newRow("none") << QList<QByteArray>{} << QByteArray();
    }
    void searchOrder()
    {
        QFETCH(QList<QByteArray>, withDisc);
        QFETCH(QByteArray, winner);
        QList<QByteArray> lines;
        // All three drives are mounted in every row and only those listed get a track. The table
        // names them as own, b, a, so a winning over b shows that the order is that of the sorted
        // roots, not of the table.
        for (const char* name : {"own", "b", "a"}) {
            const QByteArray cd = drive(name);
            lines << cdLine(cd);
            if (withDisc.contains(name))
                tracks(cd, "MPEGAV", {"AVSEQ01.DAT"});
        }
        mounts(lines);
        ::mkdir((base + "/own/bin").constData(), 0700);
        // The program sits one folder below the root, and no such file is made: its drive is
        // worked out from the path alone.
        Application::setExeName(base + "/own/bin/merlodisc");
        QCOMPARE(OwnDriveRoot(), base + "/own/");
        const std::optional<VideoCDFound> found = FindVideoCD();
        QCOMPARE(found.has_value(), !winner.isEmpty());
        if (found)
            QCOMPARE(found->names, QList<QByteArray>{base + '/' + winner + "/MPEGAV/AVSEQ01.DAT"});
    }

    void noDriveAndNoOpticalDevices()
    {
        mounts({});
        // Names of optical drives that are no block devices are not drives.
        ::mkdir((base + "/dev").constData(), 0700);
        // An ordinary file bearing the name of an optical drive; OpticalDrives has to look at what
        // the entry is, not just at its name.
        writeBytes(base + "/dev/sr0", "");
        QVERIFY(OpticalDrives().isEmpty());
        QVERIFY(!FindVideoCD());
        QVERIFY(!VideoCDAutoEnabled());
    }

    void automaticStartNeedsTheProgramOnACdRom_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("option");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("CD-ROM, on") << QByteArray("iso9660") << QByteArray("1") << true;
        QTest::newRow("CD-ROM, off") << QByteArray("iso9660") << QByteArray("0") << false;
        // Text that is no number counts as off.
        QTest::newRow("CD-ROM, no number") << QByteArray("iso9660") << QByteArray("yes") << false;
        QTest::newRow("hard disk, on") << QByteArray("ext4") << QByteArray("1") << false;
    }
    void automaticStartNeedsTheProgramOnACdRom()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, option);
        const QByteArray own = drive("own");
        // Both kinds of row use the same loop device, so the type column alone turns the drive
        // into a CD-ROM or a hard disk.
        mounts({cdLine(own, type)});
        Application::setExeName(own + "/merlodisc");
        writeBytes(base + "/options.ini", "[Options]\nVideoCDAuto=" + option + "\n");
        QTEST(VideoCDAutoEnabled(), "enabled");
    }

    void videoCdButtonPlaysTheFirstTrack()
    {
        const QByteArray cd = drive("cd");
        tracks(cd, "MPEGAV", {"AVSEQ01.DAT"});
        mounts({cdLine(cd)});
        // Set beforehand so that the last check means something: the command has to clear it, or
        // the program would close when the disc ends.
        f.player->SetCloseAtEnd(true);
        partOf<QAction>(f.form, "ItemVideoCD")->trigger();
        // The search goes on after the trigger returns, so the list is waited for and not compared
        // at once.
        QTRY_COMPARE(f.player->Movies().MovieCount(), 1);
        QCOMPARE(f.player->Movies().GetMovieField(0, mfFile), cd + "/MPEGAV/AVSEQ01.DAT");
        QCOMPARE(f.player->Movies().GetMovieField(0, mfTitle), QByteArray("AVSEQ01"));
        // Playing once its open is done.
        QTRY_COMPARE_WITH_TIMEOUT(f.player->State(), psPlaying, 10000);
        QVERIFY(!f.player->CloseAtEnd());
    }

    void noDiscWhileAMoviePlaysChangesNothing()
    {
        mounts({});
        const QByteArray a = f.file("a.mpg");
        f.load({a});
        f.play();
        // Forgets the commands that opened and played the movie; what f.sent() gives at the end
        // then comes from the search alone.
        f.mci->clearCommands();
        partOf<QAction>(f.form, "ItemVideoCD")->trigger();
        // Checked right after the trigger, while the search is still under way. Waiting for it to
        // end matters: the checks that nothing changed would otherwise pass before anything could
        // have.
        QVERIFY(f.player->VideoCDSearching());
        QTRY_VERIFY(!f.player->VideoCDSearching());
        QCOMPARE(f.player->Movies().MovieCount(), 1);
        QCOMPARE(f.player->State(), psPlaying);
        QCOMPARE(f.sent(), QStringList());
        QVERIFY(PlayerFixture::boxes().isEmpty());
    }

    void automaticStartWithPlaySwitch()
    {
        const QByteArray own = drive("own");
        tracks(own, "MPEGAV", {"AVSEQ01.DAT", "AVSEQ02.DAT"});
        mounts({cdLine(own)});
        Application::setExeName(own + "/merlodisc");
        writeBytes(base + "/options.ini", "[Options]\nVideoCDAuto=1\n");
        Application::setArguments({own + "/merlodisc", "/PLAY"});
        // Called directly in place of the timer, so the start takes place at a known point, after
        // the table, options and arguments are set.
        f.player->TimerOpenTimer();
        QTRY_COMPARE(f.player->Movies().MovieCount(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(f.player->State(), psPlaying, 10000);
        // The command cleared the switch: the disc's end does not end the program.
        QVERIFY(!f.player->CloseAtEnd());
        // The arguments are not among the settings cleanup resets, so the test takes its switch
        // back itself.
        Application::setArguments({});
    }

    // Every kind of generated disc, named to the list, stands for its
    // tracks with the titles a Video CD's have.
    void discImagesOfEveryKindStandForTheirTracks_data()
    {
        QTest::addColumn<QByteArray>("disc");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QList<QByteArray>>("tracks");
        const QList<QByteArray> super{"/MPEG2/AVSEQ01.MPG", "/MPEG2/AVSEQ02.MPG", "/MPEG2/AVSEQ03.MPG"};
        QTest::newRow("Super Video CD, cue") << QByteArray("svcd") << QByteArray("cue") << super;
        QTest::newRow("Super Video CD, nrg") << QByteArray("svcd") << QByteArray("nrg") << super;
        QTest::newRow("Video CD 1.1") << QByteArray("vcd11") << QByteArray("cue")
                                      << QList<QByteArray>{"/MPEGAV/AVSEQ01.DAT", "/MPEGAV/AVSEQ02.DAT"};
        QTest::newRow("Video CD 2.0, nrg") << QByteArray("disc") << QByteArray("nrg")
                                           << QList<QByteArray>{"/MPEGAV/AVSEQ01.DAT", "/MPEGAV/AVSEQ02.DAT"};
    }
    void discImagesOfEveryKindStandForTheirTracks()
    {
        QFETCH(QByteArray, disc);
        QFETCH(QByteArray, kind);
        QFETCH(QList<QByteArray>, tracks);
        VideoCdImage image;
        image.make(disc);
        const QByteArray source = image.source(kind);
        f.load({source});
        QCOMPARE(f.player->Movies().MovieCount(), tracks.size());
        for (qsizetype i = 0; i < tracks.size(); ++i) {
            QCOMPARE(f.player->Movies().GetMovieField(i, mfFile), source + tracks[i]);
            // The expected title is the first seven characters after the last slash:
            // "/MPEG2/AVSEQ01.MPG" gives "AVSEQ01".
            QCOMPARE(f.player->Movies().GetMovieField(i, mfTitle), tracks[i].mid(tracks[i].lastIndexOf('/') + 1).left(7));
        }
        f.play();
        QCOMPARE(f.player->State(), psPlaying);
        // The device is opened by the image's name with the track's path behind it. With value(0)
        // a list without any open command fails the comparison instead of being read out of range.
        QCOMPARE(f.mci->commands(MCI_OPEN).value(0).element, source + tracks[0]);
    }

    void videoCdButtonPlaysASuperVideoCd()
    {
        const QByteArray cd = drive("svcd");
        tracks(cd, "MPEG2", {"AVSEQ01.MPG", "AVSEQ02.MPG"});
        // These files hold one byte each like the tracks, and neither may turn up in the list: the
        // count below stays at two.
        tracks(cd, "SVCD", {"INFO.SVD", "ENTRIES.SVD"});
        mounts({cdLine(cd)});
        partOf<QAction>(f.form, "ItemVideoCD")->trigger();
        QTRY_COMPARE(f.player->Movies().MovieCount(), 2);
        // Only the start of the name is compared, since either track may come first in the
        // folder's own order.
        QVERIFY(f.player->Movies().GetMovieField(0, mfFile).startsWith(cd + "/MPEG2/AVSEQ0"));
        QVERIFY(f.player->Movies().GetMovieField(0, mfTitle).startsWith("AVSEQ0"));
        QCOMPARE(f.player->State(), psPlaying);
    }

    void discImageInTheListStandsForItsTracks()
    {
        VideoCdImage image;
        image.make();
        // The image becomes two entries in the place where it was named and the movie follows
        // them, which makes three.
        f.load({image.cue, mediaPath("red.mpg")});
        QCOMPARE(f.player->Movies().MovieCount(), 3);
        QCOMPARE(f.player->Movies().GetMovieField(0, mfFile), image.cue + "/MPEGAV/AVSEQ01.DAT");
        QCOMPARE(f.player->Movies().GetMovieField(0, mfTitle), QByteArray("AVSEQ01"));
        QCOMPARE(f.player->Movies().GetMovieField(1, mfTitle), QByteArray("AVSEQ02"));
        // A track names no file, but it is there to be played.
        f.play();
        QCOMPARE(f.player->State(), psPlaying);
        QCOMPARE(f.mci->commands(MCI_OPEN).value(0).element, image.cue + "/MPEGAV/AVSEQ01.DAT");
        // An image that is no Video CD stays one entry, and playing it tells why.
        f.load({mediaPath("vcd/data.cue")});
        // Loading adds to the list: the three entries from before and the data CD's image as one
        // more.
        QCOMPARE(f.player->Movies().MovieCount(), 4);
    }
};

// The class is declared in a source file, so the code moc generates for its slots has to be
// included here for the test to link.
QTEST_MAIN(TestVideoCdSearch)
#include "test_videocdsearch.moc"
