#pragma once
#include <cstdint>

// Reads exactly size bytes at offset at of an open file, through short reads
// and interruptions. False when the file ends first or the read fails.
bool ReadAt(int fd, char* into, std::uint64_t size, std::uint64_t at);
