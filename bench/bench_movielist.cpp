// Movie list at scale: adding, saving and reading a large ".mls" file.
#include "main/model/moviepaths.h"
#include "main/model/movielistmodel.h"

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
    text.reserve(qsizetype(entries) * 110);
    for (int i = 0; i < entries; ++i) {
        const QByteArray n = QByteArray::number(i).rightJustified(6, '0');
        if (i % 2 == 0) {
            text += "\"movies/dir " + QByteArray::number(i % 97) + "/movie " + n + ".mpg\",\"Title of movie " + n +
                    ", part 2\",\"covers/cover " + n + ".jpg\",\" 0:00:05\",1:23:45\r\n";
        } else {
            text += "movies/m" + n + ".mpg,\"The Movie Number " + n + "\",covers/c" + n + ".jpg,0:01:05,1:23:45\r\n";
        }
    }
    return text;
}

struct Fixture {
    QTemporaryDir dir;
    QByteArray lists[2];  // 100,000 and 200,000 entries
    qint64 sizes[2] = {};

    Fixture() {
        const int counts[2] = {100000, 200000};
        for (int k = 0; k < 2; ++k) {
            lists[k] = QFile::encodeName(dir.filePath(QStringLiteral("list%1.mls").arg(counts[k])));
            QFile f(QFile::decodeName(lists[k]));
            const QByteArray text = generateList(counts[k]);
            if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
                qFatal("cannot write the benchmark list");
            sizes[k] = text.size();
        }
    }
    const QByteArray& list(int entries) const { return lists[entries > 100000 ? 1 : 0]; }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_AddMovies(benchmark::State& state) {
    const QByteArray& list = fixture().list(int(state.range(0)));
    for (auto _ : state) {
        auto model = std::make_unique<MovieListModel>();
        model->AddMovies({list}, true);
        benchmark::DoNotOptimize(model->MovieCount());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddMovies)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_SaveMovies(benchmark::State& state) {
    MovieListModel model;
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
            total += model.GetMovieField(i, 1).size();
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ReadAllTitles)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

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
    malloc_trim(0);
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";  // the peak (VmHWM) starts again from the current size
    }
    const long before = statusKb("VmRSS:");
    auto model = std::make_unique<MovieListModel>();
    model->AddMovies({fixture().lists[k]}, true);
    const long peak = statusKb("VmHWM:");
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
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const QByteArray startDir = CurrentDirectory();
    reportPeakMemory(0, 100000);
    reportPeakMemory(1, 200000);
    const double t100 = secondsToAdd(0), t200 = secondsToAdd(1);
    std::printf("AddMovies best of 3: 100000 %.1f ms, 200000 %.1f ms, ratio %.2f\n", t100 * 1e3, t200 * 1e3, t200 / t100);
    std::fflush(stdout);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (chdir(startDir.constData()) != 0)
        return 1;
    return 0;
}
