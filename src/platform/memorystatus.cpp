/*
 * Turns the text of a meminfo file into total bytes, available bytes and a load percentage.
 * GlobalMemoryStatus() reads the file named by one process-wide path and hands its text to
 * ParseMemInfo(), which works on bytes alone and touches no file. A missing or zero MemTotal gives
 * the same all-zero status as a file that cannot be opened.
 */
#include "platform/memorystatus.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

QByteArray& memInfoFile()
{
    static QByteArray path;
    return path;
}

// Bytes from a "Name:   123 kB" value; nothing when it is not a number.
std::optional<std::uint64_t> bytesOf(const QByteArray& value)
{
    const QList<QByteArray> words = value.simplified().split(' ');
    bool ok = false;
    const std::uint64_t n = words.value(0).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    // The unit counts 1024 bytes, so "16 kB" gives 16384; a number without it is taken as bytes.
    const bool kilo = words.size() > 1 && words[1].compare("kB", Qt::CaseInsensitive) == 0;
    if (kilo && n > std::numeric_limits<std::uint64_t>::max() / 1024)
        return std::nullopt;
    return kilo ? n * 1024 : n;
}

} // namespace

MemoryStatus ParseMemInfo(const QByteArray& text)
{
    std::optional<std::uint64_t> total, available, memFree, buffers, cached;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const std::optional<std::uint64_t> value = bytesOf(line.mid(colon + 1));
        if (name == "MemTotal")
            total = value;
        else if (name == "MemAvailable")
            available = value;
        else if (name == "MemFree")
            memFree = value;
        else if (name == "Buffers")
            buffers = value;
        else if (name == "Cached")
            cached = value;
    }
    MemoryStatus status;
    if (!total || *total == 0)
        return status;
    status.totalPhys = *total;
    std::uint64_t avail = 0;
    if (available) {
        avail = *available;
    } else {
        // The sum stops at the largest 64-bit value instead of wrapping round to a small one.
        for (const auto& part : {memFree, buffers, cached})
            if (part)
                avail = avail + std::min(*part, std::numeric_limits<std::uint64_t>::max() - avail);
    }
    // Available may not exceed the total, or the unsigned subtraction below would wrap.
    status.availPhys = std::min(avail, status.totalPhys);
    // 128 bits leave room for the product with 100. Total 8000 and available 2000 give 6000 × 100
    // / 8000 = 75, rounded down.
    const unsigned __int128 used = status.totalPhys - status.availPhys;
    status.memoryLoad = std::uint32_t(used * 100 / status.totalPhys);
    return status;
}

MemoryStatus GlobalMemoryStatus()
{
    QFile f(memInfoFile().isEmpty() ? QStringLiteral("/proc/meminfo") : QFile::decodeName(memInfoFile()));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The file is a few kilobytes; a bound keeps a wrong path from reading forever.
    return ParseMemInfo(f.read(1 << 20));
}

void SetMemInfoFile(const QByteArray& path)
{
    memInfoFile() = path;
}
