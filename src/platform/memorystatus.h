#pragma once
#include <QByteArray>
#include <cstdint>

// The machine's memory as /proc/meminfo tells it, in bytes and 64 bits wide:
// a 32-bit byte count is wrong above 4 GiB.
struct MemoryStatus {
    std::uint64_t totalPhys = 0;
    std::uint64_t availPhys = 0;
    std::uint32_t memoryLoad = 0;   // percent of the memory in use, 0 to 100
};

// From the text of a meminfo file: MemTotal, and MemAvailable (or, on old
// kernels, MemFree + Buffers + Cached); load = 100 × (total − available) ÷ total.
MemoryStatus ParseMemInfo(const QByteArray& text);

// Reads the meminfo file; all zero when it cannot be read.
MemoryStatus GlobalMemoryStatus();
// Tests point the reading at a sample file; empty restores /proc/meminfo.
void SetMemInfoFile(const QByteArray& path);
