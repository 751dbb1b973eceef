// The Video CD search runs on a thread nobody waits for, so that a hung
// drive cannot hold the program: that thread may go on while the program
// ends and its static data is destroyed. A copy of this test is started as
// a program that returns from main while its search hangs on the mounts
// table, and lets the search go on only once everything the program made
// after main began has been destroyed.
#include "platform/application.h"
#include "platform/options.h"
#include "disc/videocdsearch.h"
#include "disc/drives.h"
#include "disc/videocddisc.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr const char* childSwitch = "--end-while-searching";
constexpr const char* searchEnded = "search ended after the program";
constexpr auto childWait = std::chrono::seconds(20);

int threadCount()
{
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (dirent* entry = ::readdir(dir))
            count += entry->d_name[0] != '.';
        ::closedir(dir);
    }
    return count;
}

// The child's state, plain data that lasts until the process is gone.
int tableWriter = -1;
int threadsWithoutSearch = 0;

// Registered before anything else of the program is made, so it runs after
// all of that is destroyed: only then does the search get its table.
void releaseSearchAtExit()
{
    // No CD-ROM drive in the table: the search goes on to every other place it looks.
    static const char table[] = "tmpfs /no\\040such\\040place tmpfs rw 0 0\n";
    if (::write(tableWriter, table, sizeof table - 1) != ssize_t(sizeof table - 1))
        std::_Exit(4);
    ::close(tableWriter);
    const auto deadline = std::chrono::steady_clock::now() + childWait;
    while (threadCount() > threadsWithoutSearch) {
        if (std::chrono::steady_clock::now() > deadline)
            std::_Exit(5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::fputs(searchEnded, stdout);
    std::fflush(stdout);
}

// A block device to stand for an optical drive, or empty.
QByteArray anyBlockDevice()
{
    QByteArray found;
    if (DIR* dir = ::opendir("/dev")) {
        while (dirent* e = ::readdir(dir)) {
            const QByteArray path = QByteArray("/dev/") + e->d_name;
            struct stat st {};
            if (::lstat(path.constData(), &st) == 0 && S_ISBLK(st.st_mode)) {
                found = path;
                break;
            }
        }
        ::closedir(dir);
    }
    return found;
}

int endWhileSearching(int argc, char** argv)
{
    std::atexit(releaseSearchAtExit);
    const QByteArray folder = argv[2];
    QCoreApplication app(argc, argv);
    SetOptionsFileName(folder + "/no options.ini");
    SetMountsFileName(folder + "/mounts");
    SetDevicesFolder(folder + "/dev");
    // Where the machine has a block device, the search also opens a disc.
    const QByteArray device = anyBlockDevice();
    if (!device.isEmpty() && ::symlink(device.constData(), (folder + "/dev/sr0").constData()) == 0)
        SetDriveStandIn(device, folder + "/no disc.cue");
    Application::setExeName(folder + "/bin/merlodisc");

    QObject receiver;
    threadsWithoutSearch = threadCount();
    FindVideoCDInBackground(&receiver, int(std::chrono::milliseconds(childWait).count()),
                            [](std::optional<VideoCDFound>) { std::_Exit(6); });
    // A writer can open the table only once the search is there to read it:
    // the search then waits for the table's lines.
    const auto deadline = std::chrono::steady_clock::now() + childWait;
    while ((tableWriter = ::open((folder + "/mounts").constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return 7;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 0;
}
} // namespace

class TestSearchAtExit : public QObject {
    Q_OBJECT
private slots:
    void searchThatOutlivesTheProgramUsesNoDestroyedData()
    {
        QTemporaryDir root;
        const QByteArray folder = QFile::encodeName(root.path()) + "/a drive's \"folder\"";
        QVERIFY(QDir().mkpath(QFile::decodeName(folder + "/dev")));
        QVERIFY(::mkfifo((folder + "/mounts").constData(), 0600) == 0);

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {childSwitch, QFile::decodeName(folder)});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray errors = child.readAllStandardError();
        QVERIFY2(!errors.contains("Sanitizer"), errors.constData());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // The search did go on after the program's data was gone, and ended.
        QCOMPARE(child.readAllStandardOutput(), QByteArray(searchEnded));
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], childSwitch) == 0)
        return endWhileSearching(argc, argv);
    QCoreApplication app(argc, argv);
    TestSearchAtExit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_searchatexit.moc"
