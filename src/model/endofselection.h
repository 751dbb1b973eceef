#pragma once
#include <cstdint>

// Tells when the played selection has ended: the position reached the stop,
// or it stood still between two samples one second apart while inside the
// last 2% of the stop position (a device that halts just short of the end).
// Fed with every 500 ms position; a sample is kept on every second call.
struct EndOfSelection {
    std::int64_t EndSamples[2] = {-1, -2};
    int EndSampleSlot = 0;
    bool EndSamplePhase = false;
    bool NearEnd = false;

    // Before every play that starts at a new place: two unequal values that
    // no position takes, so a standstill needs two fresh samples.
    void Reset()
    {
        EndSamples[0] = -1;
        EndSamples[1] = -2;
    }

    // True when the selection has ended at this position.
    bool Sample(std::uint32_t positionMs, std::int32_t selStopMs);
};
