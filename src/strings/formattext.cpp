/*
 * Fills a format string with arguments, or gives nothing as soon as a specifier or its argument
 * does not fit. FormatText() walks the format once, and next counts the arguments used. A
 * specifier is read as minus sign, width, precision and letter, the nested number() moving the
 * same i, which ends on the letter for the loop to step over. Numbers for %n go through
 * numberText(), which applies the default locale.
 */
#include "strings/formattext.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// "-d,ddd.dd": the number rounded to precision decimals, grouped by thousands.
QString numberText(double value, int precision)
{
    const QLocale locale;
    // These digits have a plain dot whatever the locale, so the split below can rely on it.
    QString digits = QString::number(std::fabs(value), 'f', precision);
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? digits : digits.left(dot);
    const QString fraction = dot < 0 ? QString() : digits.mid(dot + 1);
    // Works from the right, so an insertion does not shift the places still to come: 1234567 takes
    // a separator at 4, then at 1, giving 1,234,567 where the separator is a comma.
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, locale.groupSeparator());
    QString out = whole;
    if (!fraction.isEmpty())
        out += locale.decimalPoint() + fraction;
    // A value that rounds to zero loses its sign: -0.4 with no decimals gives 0.
    if (value < 0 && std::any_of(digits.cbegin(), digits.cend(), [](QChar d) { return d >= QLatin1Char('1') && d <= QLatin1Char('9'); }))
        out.prepend(locale.negativeSign());
    return out;
}

} // namespace

std::optional<QString> FormatText(const QString& format, const QList<FormatArgument>& arguments)
{
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (++i >= format.size())
            return std::nullopt;
        if (format[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        bool left = false;
        if (format[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        // Gives -1 when no digits stand here, and nothing when the number exceeds 1000, which also
        // keeps n from overflowing.
        auto number = [&]() -> std::optional<int> {
            int n = -1;
            while (i < format.size() && format[i].isDigit() && format[i].unicode() < 128) {
                n = (n < 0 ? 0 : n) * 10 + (format[i].unicode() - '0');
                if (n > 1000)
                    return std::nullopt;   // no text needs a field this wide
                ++i;
            }
            return n;
        };
        const std::optional<int> width = number();
        if (!width)
            return std::nullopt;
        int precision = -1;
        if (i < format.size() && format[i] == QLatin1Char('.')) {
            ++i;
            const std::optional<int> p = number();
            // A dot without digits, as in "%.d", reads as -1 and is refused.
            if (!p || *p < 0 || *p > 30)
                return std::nullopt;
            precision = *p;
        }
        if (i >= format.size() || next >= arguments.size())
            return std::nullopt;
        const FormatArgument& arg = arguments[next++];
        QString field;
        switch (format[i].toLatin1()) {
        case 'd':
        case 'D':
            if (!std::holds_alternative<qint64>(arg))
                return std::nullopt;
            field = QString::number(std::get<qint64>(arg));
            if (precision > 0 && field.size() < precision)
                field = field.startsWith(QLatin1Char('-'))
                            ? QLatin1Char('-') + field.mid(1).rightJustified(precision, QLatin1Char('0'))
                            : field.rightJustified(precision, QLatin1Char('0'));
            break;
        case 'n':
        case 'N':
            if (std::holds_alternative<QString>(arg))
                return std::nullopt;
            field = numberText(std::holds_alternative<double>(arg) ? std::get<double>(arg)
                                                                   : double(std::get<qint64>(arg)),
                               precision < 0 ? 2 : precision);
            break;
        case 's':
        case 'S':
            if (!std::holds_alternative<QString>(arg))
                return std::nullopt;
            field = std::get<QString>(arg);
            if (precision >= 0)
                field.truncate(precision);
            break;
        default:
            return std::nullopt;
        }
        // The width is a minimum: a longer field is kept whole.
        if (*width > field.size())
            field = left ? field.leftJustified(*width) : field.rightJustified(*width);
        out += field;
    }
    // Arguments left over are ignored.
    return out;
}
