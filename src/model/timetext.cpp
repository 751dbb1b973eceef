/*
 * Converts between time text and time values counted in days. StrToTimeDef runs a TimeScanner over
 * the text, which moves one position forward and succeeds only when nothing is left unread;
 * LinkTimeText goes the other way, through whole seconds. Both take the separator from a
 * TimeFormat.
 */
#include "model/timetext.h"

#include "model/movietime.h"

#include <QLocale>
#include <cmath>

namespace {

// Reads the text the way the user's time entry is read: optional
// designator, hours, optional minutes and seconds, optional designator,
// blanks allowed before every part and at the end.
class TimeScanner {
public:
    // Text and format are held by reference and must outlive the scanner.
    TimeScanner(const QString& text, const TimeFormat& format) : m_s(text), m_f(format) {}

    // The results are written only on success. "1:30" gives 1, 30 and 0; "1:" fails, since a
    // separator must be followed by a number.
    bool scan(int& hour, int& minute, int& second) {
        int half = -1;  // -1 none, 0 AM, 1 PM
        scanDesignator(half);
        int h = 0, m = 0, s = 0;
        if (!scanNumber(h))
            return false;
        if (scanChar(m_f.separator)) {
            if (!scanNumber(m))
                return false;
            if (scanChar(m_f.separator) && !scanNumber(s))
                return false;
        }
        // A designator before the hours rules out one at the end: in "AM 1:00 PM" the PM stays
        // unread and the text is refused.
        if (half < 0)
            scanDesignator(half);
        skipBlanks();
        if (m_pos != m_s.size())
            return false;
        if (half >= 0) {
            // With a designator the hour runs from 1 to 12, and 12 counts as 0 before the
            // afternoon's 12 is added: 12:05 AM becomes 0:05, 12:05 PM stays 12:05 and 1:05 PM
            // becomes 13:05.
            if (h == 0 || h > 12)
                return false;
            if (h == 12)
                h = 0;
            if (half == 1)
                h += 12;
        }
        if (h >= 24 || m >= 60 || s >= 60)
            return false;
        hour = h;
        minute = m;
        second = s;
        return true;
    }

private:
    void skipBlanks() {
        while (m_pos < m_s.size() && m_s[m_pos] == QLatin1Char(' '))
            ++m_pos;
    }

    bool scanNumber(int& value) {
        skipBlanks();
        const qsizetype start = m_pos;
        int n = 0;
        // Stopping at 1000 keeps the value small; what is left unread then
        // makes the text invalid.
        while (m_pos < m_s.size() && m_s[m_pos] >= QLatin1Char('0') && m_s[m_pos] <= QLatin1Char('9') && n < 1000) {
            n = n * 10 + (m_s[m_pos].unicode() - '0');
            ++m_pos;
        }
        if (m_pos == start)
            return false;
        value = n;
        return true;
    }

    bool scanChar(QChar c) {
        skipBlanks();
        if (m_pos < m_s.size() && m_s[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    bool scanString(const QString& symbol) {
        skipBlanks();
        // Every text starts with an empty string, so without this a locale that has no AM text
        // would turn each time into a morning one.
        if (symbol.isEmpty())
            return false;
        if (QStringView(m_s).mid(m_pos).startsWith(symbol, Qt::CaseInsensitive)) {
            m_pos += symbol.size();
            return true;
        }
        return false;
    }

    void scanDesignator(int& half) {
        // Plain AM and PM are taken besides the locale's own texts; half stays as it was when none
        // matches.
        if (scanString(m_f.am) || scanString(QStringLiteral("AM")))
            half = 0;
        else if (scanString(m_f.pm) || scanString(QStringLiteral("PM")))
            half = 1;
    }

    const QString& m_s;
    const TimeFormat& m_f;
    qsizetype m_pos = 0;
};

}  // namespace

TimeFormat TimeFormat::fromLocale(const QLocale& locale) {
    TimeFormat f;
    // The separator is what follows the hours in the locale's short form.
    const QString pattern = locale.timeFormat(QLocale::ShortFormat);
    // "HH.mm" gives a dot. In "h 'h' mm" only blanks, quotes and letters follow the hours, so the
    // default colon stays.
    qsizetype i = 0;
    while (i < pattern.size() && pattern[i] != QLatin1Char('h') && pattern[i] != QLatin1Char('H'))
        ++i;
    if (i < pattern.size()) {
        while (i < pattern.size() && (pattern[i] == QLatin1Char('h') || pattern[i] == QLatin1Char('H')))
            ++i;
        for (; i < pattern.size(); ++i) {
            const QChar c = pattern[i];
            if (c.isLetter() || c == QLatin1Char('\'') || c.isSpace())
                continue;
            f.separator = c;
            break;
        }
    }
    f.am = locale.amText();
    f.pm = locale.pmText();
    return f;
}

const TimeFormat& TimeFormat::system() {
    static const TimeFormat format = fromLocale(QLocale::system());
    return format;
}

double SecondsToTime(double seconds) {
    static constexpr long double secondToDay = 1.0L / 86400.0L;
    return static_cast<double>(static_cast<long double>(seconds) * secondToDay);
}

double StrToTimeDef(const QString& text, double def, const TimeFormat& format) {
    int h = 0, m = 0, s = 0;
    if (TimeScanner(text, format).scan(h, m, s))
        return (h * 3600000.0 + m * 60000.0 + s * 1000.0) / 86400000.0;
    // A def of 2.25 gives 0.25.
    return def - std::trunc(def);
}

double StrToTimeDef(const QByteArray& text, double def, const TimeFormat& format) {
    return StrToTimeDef(QString::fromLocal8Bit(text), def, format);
}

QString LinkTimeText(double time, const TimeFormat& format) {
    // 3905 seconds are 1 hour, 65 % 60 = 5 minutes and 5 seconds: " 1:05:05" with a colon as
    // separator.
    const int seconds = TimeOfDayMs(time) / 1000;
    const int hours = seconds / 3600;
    auto twoDigits = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    return (hours < 10 ? QStringLiteral(" ") : QString()) + QString::number(hours) + format.separator
           + twoDigits(seconds / 60 % 60) + format.separator + twoDigits(seconds % 60);
}
