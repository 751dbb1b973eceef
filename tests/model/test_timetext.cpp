/*
 * Checks how time texts are read into fractions of a day, how seconds become such fractions, and
 * how a locale gives the separator and the AM and PM texts. Qt Test calls a slot whose name ends
 * in _data first, then runs the slot of the same name without that ending once per row, which
 * fetches the row's columns by name. The rows state the expected time in whole seconds, which the
 * test divides by 86400. Nothing here draws, so the main macro at the end makes do with a core
 * application.
 */
#include "model/timetext.h"

#include <QLocale>
#include <QTest>

class TestTimeText : public QObject {
    Q_OBJECT
private slots:
    void strToTime_data();
    void strToTime();
    void invalidGivesFractionOfDefault_data();
    void invalidGivesFractionOfDefault();
    void secondsToTime();
    void formatFromLocale();
};

// seconds < 0: not a valid time
void TestTimeText::strToTime_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("am");
    QTest::addColumn<QString>("pm");
    QTest::addColumn<int>("seconds");
    const QString c = QStringLiteral(":"), AM = QStringLiteral("AM"), PM = QStringLiteral("PM");
    QTest::newRow("hours and minutes") << "1:30" << c << AM << PM << 5400;
    QTest::newRow("hours minutes seconds") << "1:02:03" << c << AM << PM << 3723;
    QTest::newRow("one-digit parts") << "1:2:3" << c << AM << PM << 3723;
    QTest::newRow("hours only") << "5" << c << AM << PM << 18000;
    QTest::newRow("last second of the day") << "23:59:59" << c << AM << PM << 86399;
    // Leading zeros add nothing: 00023 is 23 hours, 23 * 3600 = 82800.
    QTest::newRow("leading zeros") << "00023:00" << c << AM << PM << 82800;
    QTest::newRow("blanks everywhere") << "  1 : 02 :03  " << c << AM << PM << 3723;
    QTest::newRow("blank-led hour as the editor writes it") << " 0:01:30" << c << AM << PM << 90;
    // The day ends at 23:59:59; 24:00:00 would be 1.0, a whole day, and is refused.
    QTest::newRow("24 hours") << "24:00:00" << c << AM << PM << -1;
    QTest::newRow("empty") << "" << c << AM << PM << -1;
    QTest::newRow("only blanks") << "   " << c << AM << PM << -1;
    QTest::newRow("letters") << "abc" << c << AM << PM << -1;
    QTest::newRow("60 minutes") << "0:60" << c << AM << PM << -1;
    QTest::newRow("60 seconds") << "0:00:60" << c << AM << PM << -1;
    QTest::newRow("separator without minutes") << "1:" << c << AM << PM << -1;
    QTest::newRow("double separator") << "1::2" << c << AM << PM << -1;
    QTest::newRow("fourth part") << "1:2:3:4" << c << AM << PM << -1;
    QTest::newRow("fraction of a second") << "1:02:03.5" << c << AM << PM << -1;
    QTest::newRow("sign") << "-1:00" << c << AM << PM << -1;
    QTest::newRow("tab is not a blank") << "\t1:00" << c << AM << PM << -1;
    QTest::newRow("1000 hours stops reading") << "1000" << c << AM << PM << -1;
    QTest::newRow("999 hours read but too many") << "999:00" << c << AM << PM << -1;
    QTest::newRow("many digits") << "100000000000:00" << c << AM << PM << -1;
    // With a designator the hour runs from 1 to 12, and 12 counts as 0 before PM adds its 12
    // hours: 12 AM is 0, 12 PM is 12 * 3600 = 43200. So 0:30 AM and 13:00 PM below are refused,
    // though both hours are valid without a designator.
    QTest::newRow("12 AM is midnight") << "12:00:00 AM" << c << AM << PM << 0;
    QTest::newRow("1 PM") << "1:00 PM" << c << AM << PM << 46800;
    QTest::newRow("12 PM is noon") << "12:00 PM" << c << AM << PM << 43200;
    QTest::newRow("lower case, no blank") << "1:00pm" << c << AM << PM << 46800;
    QTest::newRow("designator first") << "PM 1:15" << c << AM << PM << 47700;
    QTest::newRow("designator first am") << "am 11" << c << AM << PM << 39600;
    QTest::newRow("0 with designator") << "0:30 AM" << c << AM << PM << -1;
    QTest::newRow("13 with designator") << "13:00 PM" << c << AM << PM << -1;
    QTest::newRow("two designators") << "AM 1:00 PM" << c << AM << PM << -1;
    // The dot parts hours from minutes here and is no decimal point: 1.30 is 90 minutes, 5400
    // seconds.
    QTest::newRow("locale separator") << "1.30" << "." << AM << PM << 5400;
    QTest::newRow("colon under another separator") << "1:30" << "." << AM << PM << -1;
    QTest::newRow("locale designator") << "1.00 nachm." << "." << "vorm." << "nachm." << 46800;
    QTest::newRow("locale designator any case") << "1.00 NACHM." << "." << "vorm." << "nachm." << 46800;
    // The literal PM counts beside the format's own designators, and also where these are empty,
    // as in the next row.
    QTest::newRow("literal PM under other designators") << "1.00 PM" << "." << "vorm." << "nachm." << 46800;
    QTest::newRow("no designators in locale") << "1:00 PM" << c << "" << "" << 46800;
}

void TestTimeText::strToTime() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, am);
    QFETCH(QString, pm);
    QFETCH(int, seconds);
    const TimeFormat format{separator.at(0), am, pm};
    // A refused text yields the default's fraction of a day, here 0.0; a valid one its own: 5400 /
    // 86400 = 0.0625.
    const double expected = seconds < 0 ? 0.0 : seconds / 86400.0;
    QCOMPARE(StrToTimeDef(text, 0.0, format), expected);
    QCOMPARE(StrToTimeDef(text.toUtf8(), 0.0, format), expected);
}

void TestTimeText::invalidGivesFractionOfDefault_data() {
    QTest::addColumn<double>("def");
    QTest::addColumn<double>("result");
    QTest::newRow("above a day") << 2.25 << 0.25;
    QTest::newRow("below a day") << 0.5 << 0.5;
    // Whole days are cut off towards zero and the sign stays: -1.75 gives -0.75, where rounding
    // down would give 0.25.
    QTest::newRow("negative") << -1.75 << -0.75;
}

void TestTimeText::invalidGivesFractionOfDefault() {
    QFETCH(double, def);
    QFETCH(double, result);
    QCOMPARE(StrToTimeDef(QStringLiteral("x"), def, TimeFormat{}), result);
    // A valid text ignores the default.
    QCOMPARE(StrToTimeDef(QStringLiteral("6"), def, TimeFormat{}), 0.25);
}

void TestTimeText::secondsToTime() {
    QCOMPARE(SecondsToTime(0), 0.0);
    QCOMPARE(SecondsToTime(86400), 1.0);
    QCOMPARE(SecondsToTime(43200), 0.5);
    QCOMPARE(SecondsToTime(-21600), -0.25);
    QCOMPARE(SecondsToTime(90), StrToTimeDef(QStringLiteral("0:01:30"), 0, TimeFormat{}));
    // One second is about 0.0000116 of a day; dividing as integers would make it 0.
    QVERIFY(SecondsToTime(1) > 0);
}

void TestTimeText::formatFromLocale() {
    const TimeFormat c = TimeFormat::fromLocale(QLocale::c());
    QCOMPARE(c.separator, QLatin1Char(':'));
    QCOMPARE(c.am, QStringLiteral("AM"));
    QCOMPARE(c.pm, QStringLiteral("PM"));
    const TimeFormat en = TimeFormat::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(en.separator, QLatin1Char(':'));
    // The case of the designator comes from the locale data, so it is evened out before comparing.
    QCOMPARE(en.pm.toUpper(), QStringLiteral("PM"));
    // A locale with another separator.
    const TimeFormat fi = TimeFormat::fromLocale(QLocale(QLocale::Finnish, QLocale::Finland));
    QCOMPARE(fi.separator, QLatin1Char('.'));
}

QTEST_GUILESS_MAIN(TestTimeText)
#include "test_timetext.moc"
