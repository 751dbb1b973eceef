/*
 * Finds jump targets by scanning the ascending entry points once, with a tolerance in
 * milliseconds.
 */
#include "model/entrypointjumps.h"

EntryJump NextEntryJump(const QList<std::uint32_t>& entries, std::uint32_t positionMs)
{
    if (entries.isEmpty())
        return {};
    // At 9800 this is 10050, so an entry at 10000 is skipped.
    const std::uint64_t reached = std::uint64_t(positionMs) + entryLandingMs;
    for (std::uint32_t entry : entries)
        if (entry > reached)
            return {EntryJump::Seek, entry};
    return {EntryJump::NextMovie, 0};
}

EntryJump PreviousEntryJump(const QList<std::uint32_t>& entries, std::uint32_t positionMs)
{
    if (entries.isEmpty())
        return {};
    std::uint32_t target = 0;
    // The last match wins: from 11000, entries 5000 and 10000 give 5000.
    for (std::uint32_t entry : entries)
        if (std::uint64_t(entry) + entryRestartMs <= positionMs)
            target = entry;
    return {EntryJump::Seek, target};
}
