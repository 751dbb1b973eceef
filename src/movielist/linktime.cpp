/*
 * Makes, checks and completes the eight-character text of a time, with the separator at places 2
 * and 5 and the digits around it. Typed keys are first placed into that form; a text in it is then
 * judged, and one that is not yet a time can be added up in seconds and written anew. Nothing is
 * kept between calls, so the same format must be passed to each of them.
 */
#include "movielist/linktime.h"

namespace {
constexpr int textLength = 8;   // "hh:mm:ss"

// Only ASCII digits count; QChar::isDigit would also take those of other scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

QString LinkTimeMask(const TimeFormat& format)
{
    // The separator is escaped: some locales use characters that the mask
    // would read as placeholders.
    const QString sep = QLatin1Char('\\') + format.separator;
    // In a Qt mask 0 is an optional digit and 9 a required one.
    return QLatin1String("09") + sep + QLatin1String("99") + sep + QLatin1String("99;_");
}

LinkTimeEntry CheckLinkTime(const QString& text, const TimeFormat& format)
{
    // The length is tested first because the places are then read without further checks.
    if (text.size() != textLength || text[2] != format.separator || text[5] != format.separator)
        return LinkTimeEntry::Incomplete;
    // The first hour digit may stay blank; every other place needs a digit.
    if (!isDigit(text[0]) && text[0] != QLatin1Char(' '))
        return LinkTimeEntry::Incomplete;
    for (int i : {1, 3, 4, 6, 7})
        if (!isDigit(text[i]))
            return LinkTimeEntry::Incomplete;
    const int hours = text.left(2).trimmed().toInt();
    const int minutes = text.mid(3, 2).toInt();
    const int seconds = text.mid(6, 2).toInt();
    return hours <= 23 && minutes <= 59 && seconds <= 59 ? LinkTimeEntry::Valid : LinkTimeEntry::NotATime;
}

QString EndLinkTimeField(const QString& text, int fieldStart)
{
    if (text.size() != textLength || (fieldStart != 0 && fieldStart != 3 && fieldStart != 6))
        return text;
    QString out = text;
    out[fieldStart + 1] = text[fieldStart];
    out[fieldStart] = fieldStart == 0 ? QLatin1Char(' ') : QLatin1Char('0');
    return out;
}

QString PlaceLinkTimeEntry(const QString& typed, const TimeFormat& format)
{
    // Read from the right: field 0 is the seconds, 2 the hours.
    QChar places[3][2] = {};
    int field = 0, filled = 0;
    for (qsizetype i = typed.size() - 1; i >= 0; --i) {
        const QChar c = typed[i];
        if (c == format.separator) {
            ++field;
            filled = 0;
        } else if (isDigit(c)) {
            // A third digit without a separator opens the next field: in "130" the 0 and 3 fill
            // the seconds and the 1 goes to the minutes.
            if (filled == 2) {
                ++field;
                filled = 0;
            }
            // Must come before the write, as places has only three fields.
            if (field > 2)
                return QString();
            places[field][1 - filled++] = c;
        } else {
            return QString();
        }
        if (field > 2)
            return QString();
    }
    QString out;
    for (int f = 2; f >= 0; --f) {
        for (int p = 0; p < 2; ++p)
            out += places[f][p].isNull() ? (f == 2 && p == 0 ? QLatin1Char(' ') : QLatin1Char('0')) : places[f][p];
        if (f > 0)
            out += format.separator;
    }
    return out;
}

QString CompleteLinkTime(const QString& text, const TimeFormat& format)
{
    if (CheckLinkTime(text, format) == LinkTimeEntry::Valid)
        return text;
    if (text.size() != textLength || text[2] != format.separator || text[5] != format.separator)
        return QString();
    int seconds = 0;
    for (int start : {0, 3, 6}) {
        int value = 0;
        for (int i = start; i < start + 2; ++i) {
            // A blank adds no digit, so "1 " counts as 1 and not as 10.
            if (isDigit(text[i]))
                value = value * 10 + text[i].digitValue();
            else if (text[i] != QLatin1Char(' '))
                return QString();
        }
        // Adding up does the carrying: " 1:75:00" gives 60 + 75 = 135 minutes, 8100 seconds, and
        // comes out as 2:15:00.
        seconds = seconds * 60 + value;
    }
    if (seconds >= 24 * 3600)
        return QString();
    return LinkTimeText(SecondsToTime(seconds), format);
}
