#include "model/playselection.h"

#include "model/checkboxlayout.h"
#include "model/movietime.h"
#include "model/timetext.h"

#include <algorithm>

PlaySelection PlaySelectionOf(double start, double stop, std::uint32_t lengthMs)
{
    PlaySelection s;
    if (!(stop > start)) {
        if (lengthMs == 0) {
            s.toEnd = true;
            s.startMs = s.stopMs = TimeOfDayMs(start);
            s.startSec = s.stopSec = roundHalfEven(s.startMs / 1000.0);
            return s;
        }
        stop = SecondsToTime(lengthMs / 1000.0);
    }
    s.startMs = TimeOfDayMs(start);
    s.stopMs = TimeOfDayMs(stop);
    // The selection ends at the movie's end at the latest: a stop beyond it
    // would never be reached, and a start beyond it selects nothing. An
    // unknown length (0) leaves the link's times alone.
    if (lengthMs > 0 && std::uint32_t(s.stopMs) > lengthMs)
        s.stopMs = std::int32_t(std::min<std::uint32_t>(lengthMs, 0x7FFFFFFF));
    if (s.startMs > s.stopMs)
        s.startMs = s.stopMs;
    s.startSec = roundHalfEven(s.startMs / 1000.0);
    s.stopSec = roundHalfEven(s.stopMs / 1000.0);
    return s;
}

int TrackBarPageSize(int maximum)
{
    if (maximum <= 60)
        return 10;
    if (maximum <= 3600)
        return 60;
    if (maximum <= 36000)
        return 600;
    return 6000;
}
