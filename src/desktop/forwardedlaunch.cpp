#include "desktop/forwardedlaunch.h"

#include "model/moviepaths.h"

#include <algorithm>
#include <cstdlib>
#include <time.h>

std::int64_t MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

QList<QByteArray> LaunchedFiles(const ForwardedLaunch& launch)
{
    const QByteArray folder = launch.folder.startsWith('/') ? launch.folder : QByteArray();
    QList<QByteArray> files;
    for (const QByteArray& argument : launch.arguments) {
        if (argument.isEmpty() || argument.contains('\0') || argument.compare("/play", Qt::CaseInsensitive) == 0)
            continue;
        if (argument[0] != '/' && folder.isEmpty())
            continue;
        files.append(AbsolutePath(argument, folder));
    }
    return files;
}

bool LaunchSeries::Continues(std::int64_t startedMs)
{
    // A start that arrives after a later one (its wait for the earlier
    // starts gave up) still belongs to the series it was started in.
    const bool continues = any_ && std::abs(startedMs - lastMs_) < SameSeriesMs;
    lastMs_ = any_ ? std::max(lastMs_, startedMs) : startedMs;
    any_ = true;
    return continues;
}
