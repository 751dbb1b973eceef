/*
 * Turns a movie's start and stop into milliseconds and rounded seconds, and picks the track bar's
 * page step from its maximum.
 */
#include "main/model/playselection.h"

#include "main/model/checkboxlayout.h"
#include "main/model/movietime.h"
#include "main/model/timetext.h"

PlaySelection PlaySelectionOf(double start, double stop, std::uint32_t lengthMs)
{
    // A stop that is not after the start gives way to the full length.
    if (!(stop > start))
        stop = SecondsToTime(lengthMs / 1000.0);
    PlaySelection s;
    s.startMs = TimeOfDayMs(start);
    s.stopMs = TimeOfDayMs(stop);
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
