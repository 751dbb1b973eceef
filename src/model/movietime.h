#pragma once
#include <QString>
#include <cstdint>

// Milliseconds of the time of day that a time value (days as a double)
// stands for; a value of a day or more keeps only its time of day.
std::int32_t TimeOfDayMs(double time);

// "h:mm:ss" of a time value's time of day, the milliseconds dropped.
QString FormatMovieTime(double time);
