#pragma once
#include <QByteArray>
#include <QString>

// The user's conventions for time text: separator between hours, minutes
// and seconds, and the designators for the two halves of the day.
struct TimeFormat {
    QChar separator = QLatin1Char(':');
    QString am = QStringLiteral("AM");
    QString pm = QStringLiteral("PM");

    // Taken from the user's locale once and kept for the run.
    static const TimeFormat& system();
    static TimeFormat fromLocale(const class QLocale& locale);
};

// Time values are days as a double: one second is 1/86400.
double SecondsToTime(double seconds);

// The time value that text denotes ("1:30", " 1:05:00 PM"), or the part of
// def below one day when text is not a valid time.
double StrToTimeDef(const QString& text, double def, const TimeFormat& format = TimeFormat::system());
// Field bytes as stored in a list line, in the locale's 8-bit encoding.
double StrToTimeDef(const QByteArray& text, double def, const TimeFormat& format = TimeFormat::system());

// A time value's time of day as the link edits write it, the milliseconds
// dropped: a one-digit hour stands after a blank (" 0:01:30"), a two-digit
// one without ("12:00:05").
QString LinkTimeText(double time, const TimeFormat& format = TimeFormat::system());
