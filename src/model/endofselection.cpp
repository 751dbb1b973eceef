/*
 * Decides from successive positions whether playback is over, keeping alternate ones in two slots.
 */
#include "model/endofselection.h"

bool EndOfSelection::Sample(std::uint32_t positionMs, std::int32_t selStopMs)
{
    const std::int64_t pos = positionMs;
    EndSamplePhase = !EndSamplePhase;
    if (EndSamplePhase) {
        EndSampleSlot = 1 - EndSampleSlot;
        EndSamples[EndSampleSlot] = pos;
    }
    const std::int64_t stop = selStopMs;
    // A stop of 10050 gives 10050 - 200, so 9851 is near.
    NearEnd = pos > stop - 2 * (stop / 100);
    return pos >= stop || (EndSamples[0] == EndSamples[1] && NearEnd);
}
