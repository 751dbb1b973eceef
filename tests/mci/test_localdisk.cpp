// Which files the engine reads without a reading thread of its own: only
// those on a fixed disk or in memory. A network share, a fuse mount or a
// disc taken for local would let one slow read hold the engine, and with it
// every call the window makes into it.
#include "playback/mpv/localdisk.h"

#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

class TestLocalDisk : public QObject {
    Q_OBJECT
private slots:
    void fileSystemTypes_data();
    void fileSystemTypes();
    void paths();
};

void TestLocalDisk::fileSystemTypes_data()
{
    QTest::addColumn<qulonglong>("type");
    QTest::addColumn<bool>("local");
    QTest::newRow("ext4") << 0xEF53ULL << true;
    QTest::newRow("btrfs") << 0x9123683EULL << true;
    QTest::newRow("xfs") << 0x58465342ULL << true;
    QTest::newRow("tmpfs") << 0x01021994ULL << true;
    QTest::newRow("overlay") << 0x794C7630ULL << true;
    QTest::newRow("nfs") << 0x6969ULL << false;
    QTest::newRow("cifs") << 0xFF534D42ULL << false;
    QTest::newRow("smb2") << 0xFE534D42ULL << false;
    QTest::newRow("fuse") << 0x65735546ULL << false;
    QTest::newRow("iso9660") << 0x9660ULL << false;
    QTest::newRow("udf") << 0x15013346ULL << false;
    QTest::newRow("procfs") << 0x9FA0ULL << false;
    QTest::newRow("zero") << 0ULL << false;
    // Only the low 16 bits of ext4's number: a truncating compare would take it.
    QTest::newRow("ext4 with high bits") << 0x1000EF53ULL << false;
}

void TestLocalDisk::fileSystemTypes()
{
    QFETCH(qulonglong, type);
    QFETCH(bool, local);
    QCOMPARE(IsLocalDiskFilesystem(static_cast<unsigned long>(type)), local);
}

void TestLocalDisk::paths()
{
    // Memory-backed and named as users name files.
    if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        QSKIP("no writable /dev/shm here");
    QTemporaryDir dir(QStringLiteral("/dev/shm/merlo-XXXXXX"));
    QVERIFY(dir.isValid());
    const QByteArray name = QFile::encodeName(dir.path()) + "/a \"quoted\" movie \xe9\xff.mpg";
    // Made by its bytes: not every byte string survives a trip through text.
    const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    QVERIFY(OnLocalDisk(name));

    QVERIFY(!OnLocalDisk("/proc/self/status"));
    QVERIFY(!OnLocalDisk(QFile::encodeName(dir.path()) + "/missing.mpg"));
    QVERIFY(!OnLocalDisk(QByteArray()));
}

QTEST_GUILESS_MAIN(TestLocalDisk)
#include "test_localdisk.moc"
