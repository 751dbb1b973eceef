#include "model/movietime.h"

#include <cmath>

namespace {
constexpr std::int64_t msPerDay = 86400000;
}

std::int32_t TimeOfDayMs(double time)
{
    if (!std::isfinite(time))
        return 0;
    // Only the fraction of the day counts, so whole days are dropped before
    // rounding; that keeps huge values from overflowing.
    const double fraction = std::fabs(time) - std::floor(std::fabs(time));
    return static_cast<std::int32_t>(std::llround(fraction * double(msPerDay)) % msPerDay);
}

QString FormatMovieTime(double time)
{
    const std::int32_t ms = TimeOfDayMs(time);
    const int seconds = ms / 1000;
    auto twoDigits = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(twoDigits(seconds / 60 % 60), twoDigits(seconds % 60));
}
