// List bytes shown as text: UTF-8 as it is, anything else through the
// legacy Windows code page of the user's language.
#include "model/displaytext.h"

#include <QTest>

namespace {
// What show makes of the bytes with LC_ALL set to lang.
QString underLocale(const QByteArray& lang, QString (*show)(const QByteArray&), const QByteArray& bytes)
{
    // In POSIX, LC_ALL outranks LC_CTYPE and LANG, so setting it fixes the language whatever
    // environment the tests are started in.
    const QByteArray all = qgetenv("LC_ALL");
    qputenv("LC_ALL", lang);
    // show has to run between the two qputenv calls; its result is held until the old value is
    // back, so one row's language does not reach the next.
    const QString shown = show(bytes);
    qputenv("LC_ALL", all);
    return shown;
}
} // namespace

// codePageOfLocale hands the locale's name straight to LegacyCodePageFor, while display and
// shownTitle set it in the environment through underLocale.
class TestDisplayText : public QObject {
    Q_OBJECT
private slots:
    void codePageOfLocale_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("codePage");
        QTest::newRow("C") << QByteArray("C") << QByteArray("CP1252");
        QTest::newRow("POSIX") << QByteArray("POSIX") << QByteArray("CP1252");
        QTest::newRow("nothing") << QByteArray() << QByteArray("CP1252");
        QTest::newRow("English") << QByteArray("en_US.UTF-8") << QByteArray("CP1252");
        QTest::newRow("German") << QByteArray("de_DE.UTF-8") << QByteArray("CP1252");
        QTest::newRow("Russian") << QByteArray("ru_RU.UTF-8") << QByteArray("CP1251");
        // The language alone decides here; a name without a codeset must work as well as one with
        // it.
        QTest::newRow("Ukrainian, no codeset") << QByteArray("uk_UA") << QByteArray("CP1251");
        QTest::newRow("Serbian") << QByteArray("sr_RS.UTF-8") << QByteArray("CP1251");
        // The part after @ counts too: the same sr_RS moves from CP1251 to CP1250 when the script
        // is Latin.
        QTest::newRow("Serbian, Latin") << QByteArray("sr_RS.UTF-8@latin") << QByteArray("CP1250");
        QTest::newRow("Polish") << QByteArray("pl_PL.UTF-8") << QByteArray("CP1250");
        QTest::newRow("Greek") << QByteArray("el_GR.UTF-8") << QByteArray("CP1253");
        QTest::newRow("Turkish") << QByteArray("tr_TR.UTF-8") << QByteArray("CP1254");
        QTest::newRow("Japanese") << QByteArray("ja_JP.UTF-8") << QByteArray("CP932");
        // For Chinese the language is not enough, and the territory chooses between CP950 and
        // CP936.
        QTest::newRow("Chinese, Taiwan") << QByteArray("zh_TW.UTF-8") << QByteArray("CP950");
        QTest::newRow("Chinese") << QByteArray("zh_CN.UTF-8") << QByteArray("CP936");
    }
    void codePageOfLocale()
    {
        QFETCH(QByteArray, locale);
        // QTEST fetches the expected value itself, from the column named in its second argument.
        QTEST(LegacyCodePageFor(locale), "codePage");
    }

    void display_data()
    {
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The bytes are valid UTF-8, and that wins over the Russian locale: \xd0\x9c is one
        // Cyrillic letter, not two characters of CP1251.
        QTest::newRow("UTF-8 stays UTF-8") << QByteArray("ru_RU.UTF-8") << QByteArray("caf\xc3\xa9 \xd0\x9c")
                                           << QStringLiteral(u"café М");
        // 0x93, 0x94 and 0x80 are curly quotes and the euro sign in Windows-1252 but control
        // characters in Latin-1, so this row tells the two apart.
        QTest::newRow("Windows-1252 when the locale says nothing")
            << QByteArray("C") << QByteArray("Caf\xe9 \x93quoted\x94 \x80") << QStringLiteral(u"Café “quoted” €");
        QTest::newRow("Windows-1251 for Russian") << QByteArray("ru_RU.UTF-8") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2")
                                                  << QStringLiteral(u"Привет");
        QTest::newRow("undefined byte") << QByteArray("C") << QByteArray("a\x81z") << QStringLiteral(u"a\uFFFDz");
        // 0xc3 opens a two-byte character that does not follow, so the whole array is read as
        // Windows-1252, where 0xc3 is Ã.
        QTest::newRow("cut UTF-8 is no UTF-8") << QByteArray("C") << QByteArray("ab\xc3") << QStringLiteral(u"abÃ");
        QTest::newRow("empty") << QByteArray("C") << QByteArray() << QString();
    }
    void display()
    {
        QFETCH(QByteArray, lang);
        QFETCH(QByteArray, bytes);
        QTEST(underLocale(lang, DisplayText, bytes), "text");
    }

    void shownTitle_data()
    {
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The rows are sized from the limit itself, so they keep hitting the cut when the limit
        // changes.
        const qsizetype n = ShownTitleLength;
        QTest::newRow("short, whole") << QByteArray("C") << QByteArray("Caf\xc3\xa9") << QStringLiteral(u"Café");
        QTest::newRow("megabytes, cut") << QByteArray("C") << QByteArray(10 << 20, 'a') << QString(n, QLatin1Char('a'));
        // The two bytes of é are at offsets n - 1 and n. Cutting at n bytes would split them and
        // make valid UTF-8 look like legacy text; the result must hold n whole characters.
        QTest::newRow("UTF-8 where the bytes would be cut")
            << QByteArray("C") << QByteArray(n - 1, 'a') + "\xc3\xa9" + QByteArray(n, 'b')
            << QString(n - 1, QLatin1Char('a')) + QChar(0xe9);
        // This character takes two UTF-16 units and only one is left, so it is dropped whole
        // instead of leaving half a surrogate pair.
        QTest::newRow("a character beyond 16 bits at the cut")
            << QByteArray("C") << QByteArray(n - 1, 'a') + "\xf0\x9f\x8e\xac" + "b" << QString(n - 1, QLatin1Char('a'));
        QTest::newRow("legacy bytes, cut") << QByteArray("C") << "\xe9" + QByteArray(2 * n, 'a')
                                           << QChar(0xe9) + QString(n - 1, QLatin1Char('a'));
        QTest::newRow("legacy bytes of megabytes") << QByteArray("C") << QByteArray(10 << 20, 'a') + "\xe9"
                                                   << QString(n, QLatin1Char('a'));
        // The first 0xcf is the last byte within the limit and looks like a UTF-8 character cut in
        // two. The letter a after it shows that it is not, so it must be decoded as CP1251.
        QTest::newRow("legacy byte far beyond what is shown")
            << QByteArray("ru_RU.UTF-8") << QByteArray(n - 1, 'a') + "\xcf" + QByteArray(10 << 20, 'a') + "\xcf"
            << QString(n - 1, QLatin1Char('a')) + QChar(0x041f);
        // The single a shifts the pairs to odd offsets, so a cut after any even number of bytes
        // falls inside a character. The text has 6n + 1 bytes, of which the first n characters are
        // expected.
        QByteArray twoByte = "a";
        for (int i = 0; i < 3 * n; ++i)
            twoByte += "\xc3\xa9";
        QTest::newRow("UTF-8 of many bytes a character") << QByteArray("C") << twoByte
                                                         << QLatin1Char('a') + QString(n - 1, QChar(0xe9));
    }
    void shownTitle()
    {
        QFETCH(QByteArray, lang);
        QFETCH(QByteArray, bytes);
        QTEST(underLocale(lang, ShownTitle, bytes), "text");
    }
};

QTEST_GUILESS_MAIN(TestDisplayText)
#include "test_displaytext.moc"
