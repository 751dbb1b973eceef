#pragma once
#include "model/timetext.h"

#include <QString>

// Start and stop of a movie link as its edits show them: hours, minutes and
// seconds in a fixed mask of an optional and a required hour digit and two
// digits each for minutes and seconds, with the user's time separator.

// The edits' input mask; unfilled places show as '_'.
QString LinkTimeMask(const TimeFormat& format = TimeFormat::system());

enum class LinkTimeEntry { Valid, Incomplete, NotATime };

// What the user left in an edit (its text with blanks as spaces): every
// required digit filled, and hours to 23, minutes and seconds to 59.
LinkTimeEntry CheckLinkTime(const QString& text, const TimeFormat& format = TimeFormat::system());

// The text after a separator was typed right after the first digit of a
// field (the hours at 0, the minutes at 3, the seconds at 6): that digit is
// the whole field, so it moves to the field's last place, after a blank
// for the hours and a zero otherwise (" 1:..", "..:05:..").
QString EndLinkTimeField(const QString& text, int fieldStart);
