/*
 * Repeats pread until size is used up, leaving the descriptor's file position alone.
 */
#include "disc/readat.h"

#include <cerrno>
#include <sys/types.h>
#include <unistd.h>

bool ReadAt(int fd, char* into, std::uint64_t size, std::uint64_t at)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, into, size, off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file ended with bytes still wanted.
        if (n <= 0)
            return false;
        into += n;
        size -= std::uint64_t(n);
        at += std::uint64_t(n);
    }
    return true;
}
