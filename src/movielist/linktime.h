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

// A new time typed into an edit, as the edit shows it: the digits fill the
// places from the right, the last two being the seconds, so "5" shows
// " 0:00:05" and "130" " 0:01:30"; a separator ends a field early and puts
// what came before it into the next field up ("1:2" shows " 0:01:02", "::5"
// " 0:00:05"). Places nobody typed show 0, the first hour place a blank.
// A null string when the keys do not fit: more than six digits, or more than
// two separators.
QString PlaceLinkTimeEntry(const QString& typed, const TimeFormat& format = TimeFormat::system());

// What the user left in an edit, completed to the time it means: a text that
// already is a time stays as it is; otherwise an unfilled place counts as
// nothing (a field of one digit is that digit), and minutes or seconds past
// 59 carry into the next field (" 0:00:75" is " 0:01:15"). A null string
// when the time is past the day's last second or the text has not the
// mask's form.
QString CompleteLinkTime(const QString& text, const TimeFormat& format = TimeFormat::system());

// The text after a separator was typed right after the first digit of a
// field (the hours at 0, the minutes at 3, the seconds at 6): that digit is
// the whole field, so it moves to the field's last place, after a blank
// for the hours and a zero otherwise (" 1:..", "..:05:..").
QString EndLinkTimeField(const QString& text, int fieldStart);
