// The Video CD search as the Video CD button runs it, with no disc in any
// drive: over this machine's own drives, and over made-up machines with many
// mounted file systems (desktops with snap and loop mounts have hundreds),
// two CD-ROM drives holding data discs and two optical drives that do not
// answer. A user must not notice it (target: 50 ms).
#include "platform/application.h"
#include "platform/options.h"
#include "disc/videocdsearch.h"
#include "disc/drives.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {
void writeFile(const QByteArray& path, const QByteArray& bytes)
{
    QFile f(QFile::decodeName(path));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
}

struct MadeUpMachine {
    QTemporaryDir dir;
    bool opticalDrives = false;

    explicit MadeUpMachine(int drives)
    {
        const QByteArray base = QFile::encodeName(dir.path());
        QByteArray table = "/dev/vda1 " + base + " ext4 rw 0 0\n";
        for (int i = 0; i < drives; ++i) {
            const QByteArray point = base + "/mnt/snap " + QByteArray::number(i);
            QDir().mkpath(QFile::decodeName(point));
            table += "/dev/loop" + QByteArray::number(i) + ' ' + QByteArray(point).replace(" ", "\\040") + " squashfs ro 0 0\n";
        }
        // Data discs: CD-ROM drives with files, but no MPEGAV folder.
        for (const char* cd : {"/media/cdrom0", "/media/cdrom1"}) {
            const QByteArray point = base + cd;
            QDir().mkpath(QFile::decodeName(point + "/DOCS"));
            writeFile(point + "/README.TXT", "data");
            table += QByteArray("/dev/sr") + cd[12] + ' ' + point + " iso9660 ro 0 0\n";
        }
        writeFile(base + "/mounts", table);
        SetMountsFileName(base + "/mounts");
        // Optical drives nobody mounted; where device nodes can be made they
        // answer as drives without a driver do, at once and with an error.
        QDir().mkpath(QFile::decodeName(base + "/dev"));
        opticalDrives = ::mknod((base + "/dev/sr2").constData(), S_IFBLK | 0600, makedev(11, 2)) == 0
            && ::mknod((base + "/dev/sr3").constData(), S_IFBLK | 0600, makedev(11, 3)) == 0;
        SetDevicesFolder(base + "/dev");
        SetOptionsFileName(base + "/merlodisc.ini");
        Application::setExeName(base + "/bin/merlodisc");
    }
    ~MadeUpMachine()
    {
        SetMountsFileName(QByteArray());
        SetDevicesFolder(QByteArray());
        SetOptionsFileName(QByteArray());
        Application::setExeName(QByteArray());
    }
};
} // namespace

static void BM_FindVideoCDOverThisMachine(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FindVideoCD());
}
BENCHMARK(BM_FindVideoCDOverThisMachine)->Unit(benchmark::kMillisecond);

static void BM_FindVideoCDOverMountedDrives(benchmark::State& state)
{
    MadeUpMachine machine(int(state.range(0)));
    state.SetLabel(machine.opticalDrives ? "2 optical drives" : "no optical drive nodes (not root)");
    for (auto _ : state)
        if (FindVideoCD())
            state.SkipWithError("found a Video CD where there is none");
}
BENCHMARK(BM_FindVideoCDOverMountedDrives)->Arg(8)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
