// The Video CD search over this machine's drives, as the Video CD button runs
// it; with no disc in any drive it must stay well below what a user notices.
#include "app/videocd.h"

#include <benchmark/benchmark.h>

static void BM_FindVideoCDOverAllDrives(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FindVideoCD());
}
BENCHMARK(BM_FindVideoCDOverAllDrives)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
