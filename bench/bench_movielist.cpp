// Movie list at scale: adding, saving and reading a large ".mls" file.
// Targets for adding: 100,000 entries in 60 ms, a million in 0.6 s.
#include "model/moviepaths.h"
#include "model/movielistmodel.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// A hand-written list as users keep them: relative paths, some with blanks
// and so quoted, quoted titles, cover pictures and selections.
QByteArray generateList(int entries) {
    QByteArray text;
    // Even lines take about 111 bytes and odd ones 81, so an average near 96 lets 110 per entry
    // hold the whole text in one allocation.
    text.reserve(qsizetype(entries) * 110);
    for (int i = 0; i < entries; ++i) {
        // Padding to six digits keeps names equally long: 98 becomes 000098, and the largest
        // index, 999999, still fits.
        const QByteArray n = QByteArray::number(i).rightJustified(6, '0');
        // Even entries need their quotes, since the paths hold blanks and the title holds a comma;
        // entry 98 lands in "dir 1" because 98 % 97 is 1.
        if (i % 2 == 0) {
            text += "\"movies/dir " + QByteArray::number(i % 97) + "/movie " + n + ".mpg\",\"Title of movie " + n +
                    ", part 2\",\"covers/cover " + n + ".jpg\",\" 0:00:05\",1:23:45\r\n";
        } else {
            text += "movies/m" + n + ".mpg,\"The Movie Number " + n + "\",covers/c" + n + ".jpg,0:01:05,1:23:45\r\n";
        }
    }
    return text;
}

// Index k ties lists to sizes. The files live in dir and go with it, so the fixture must outlive
// every measurement.
struct Fixture {
    QTemporaryDir dir;
    QByteArray lists[3];  // 100,000, 200,000 and a million entries
    qint64 sizes[3] = {};

    Fixture() {
        const int counts[3] = {100000, 200000, 1000000};
        for (int k = 0; k < 3; ++k) {
            lists[k] = QFile::encodeName(dir.filePath(QStringLiteral("list%1.mls").arg(counts[k])));
            QFile f(QFile::decodeName(lists[k]));
            const QByteArray text = generateList(counts[k]);
            // A short write ends the program too, since a truncated list would give figures for
            // fewer entries than stated.
            if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
                qFatal("cannot write the benchmark list");
            sizes[k] = text.size();
        }
    }
    // Rounds up to the next list size: 150000 gives the list of 200,000, and anything above 200000
    // gives the million.
    const QByteArray& list(int entries) const { return lists[entries > 200000 ? 2 : entries > 100000 ? 1 : 0]; }
};

Fixture& fixture() {
    // Built at the first call and shared from then on, so the lists are written once per process.
    static Fixture f;
    return f;
}

void BM_AddMovies(benchmark::State& state) {
    const QByteArray& list = fixture().list(int(state.range(0)));
    for (auto _ : state) {
        auto model = std::make_unique<MovieListModel>();
        model->AddMovies({list}, true);
        benchmark::DoNotOptimize(model->MovieCount());
        // Each turn needs an empty model, and freeing the full one is kept out of the timing.
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddMovies)->Arg(100000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_SaveMovies(benchmark::State& state) {
    MovieListModel model;
    // Filled before the loop, so only the saving is timed; every turn writes to the same path.
    model.AddMovies({fixture().list(int(state.range(0)))}, true);
    const QByteArray out = QFile::encodeName(fixture().dir.filePath(QStringLiteral("saved.mls")));
    for (auto _ : state)
        model.SaveMovies(out);
}
BENCHMARK(BM_SaveMovies)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_ReadAllTitles(benchmark::State& state) {
    MovieListModel model;
    model.AddMovies({fixture().list(int(state.range(0)))}, true);
    for (auto _ : state) {
        qsizetype total = 0;
        for (int i = 0; i < model.MovieCount(); ++i)
            total += model.GetMovieField(i, mfTitle).size();
        // Using the sum keeps the compiler from dropping the title reads.
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ReadAllTitles)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The key must carry its colon, as in "VmRSS:", because whole words are compared. Returns KiB, or
// -1 when the key or the file is not found.
long statusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string word;
    while (in >> word) {
        if (word == key) {
            long kb = 0;
            in >> kb;
            return kb;
        }
    }
    return -1;
}

// Peak resident growth while a list is added, against the file's size.
void reportPeakMemory(int k, int entries) {
    // Freed heap pages still count as resident, and reusing them would hide part of the growth, so
    // they go back to the system first.
    malloc_trim(0);
    {
        // The inner block closes the stream, so the reset reaches the kernel before the starting
        // size is read.
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";  // the peak (VmHWM) starts again from the current size
    }
    const long before = statusKb("VmRSS:");
    auto model = std::make_unique<MovieListModel>();
    model->AddMovies({fixture().lists[k]}, true);
    const long peak = statusKb("VmHWM:");
    // Read while the model is alive, so this is what a loaded list keeps. With 50,000 KiB before,
    // 70,000 after and a file of 10,000, it prints 2.00x.
    const long after = statusKb("VmRSS:");
    const double fileKb = fixture().sizes[k] / 1024.0;
    std::printf("memory %d entries: file %.0f KiB, peak growth %ld KiB (%.2fx file), kept %ld KiB (%.2fx file)\n",
                entries, fileKb, peak - before, (peak - before) / fileKb, after - before, (after - before) / fileKb);
}

double secondsToAdd(int k) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        auto model = std::make_unique<MovieListModel>();
        const auto t0 = std::chrono::steady_clock::now();
        model->AddMovies({fixture().lists[k]}, true);
        // The clock is read before the model is destroyed, so freeing is not counted. The shortest
        // run is the one least disturbed by other work.
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const QByteArray startDir = CurrentDirectory();
    fixture();  // the lists are written before anything is measured
    reportPeakMemory(0, 100000);
    reportPeakMemory(1, 200000);
    // A ratio near 2 means that the time grows in line with the entries: 30 ms and 60 ms give
    // 2.00.
    const double t100 = secondsToAdd(0), t200 = secondsToAdd(1), t1000 = secondsToAdd(2);
    std::printf("AddMovies best of 3: 100000 %.1f ms (target 60), 200000 %.1f ms, ratio %.2f, 1000000 %.1f ms (target 600)\n",
                t100 * 1e3, t200 * 1e3, t200 / t100, t1000 * 1e3);
    std::fflush(stdout);

    // Takes out the flags the library knows; whatever is left over ends the program with 1, after
    // the figures above are printed.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Goes back to the starting directory before the fixture, destroyed after main returns,
    // removes its folder.
    if (chdir(startDir.constData()) != 0)
        return 1;
    return 0;
}
