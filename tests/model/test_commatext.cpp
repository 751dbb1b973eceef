/*
 * Checks SplitCommaText, JoinCommaText and CommaTextField against tables of literal lines and
 * field lists, and against each other. The split and join tables fix the exact result in each
 * direction. roundTrip then feeds the output of the join back to the split, and
 * singleFieldMatchesSplit takes the full split as the reference for reading single fields from
 * random lines. No state is shared between the tests, so their order does not matter.
 */
#include "model/commatext.h"

#include <QTest>
#include <random>

using Fields = QList<QByteArray>;

// Qt Test runs the private slots as tests; a slot ending in _data is not a test but fills the
// table for the slot it is named after.
class TestCommaText : public QObject {
    Q_OBJECT
private slots:
    void split_data();
    void split();
    void join_data();
    void join();
    void roundTrip_data();
    void roundTrip();
    void singleFieldMatchesSplit();
    void splitReusesListWithFewerFields();
};

// The explicit length keeps a NUL and the bytes after it; built from the literal alone, the array
// would stop at the first NUL.
static QByteArray bytes(const char* s, int n) { return QByteArray(s, n); }

void TestCommaText::split_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<Fields>("fields");
    QTest::newRow("empty line") << QByteArray() << Fields{};
    QTest::newRow("only blanks") << QByteArray(" \t ") << Fields{};
    QTest::newRow("two quotes") << QByteArray("\"\"") << Fields{""};
    QTest::newRow("one bare") << QByteArray("a") << Fields{"a"};
    QTest::newRow("two bare") << QByteArray("a,b") << Fields{"a", "b"};
    QTest::newRow("blank ends bare field") << QByteArray("my movie.mpg") << Fields{"my", "movie.mpg"};
    QTest::newRow("blanks around commas") << QByteArray("  a ,  b  ") << Fields{"a", "b"};
    // The literal is broken after \x01 because a hex escape takes in every hex digit that follows:
    // "\x01c" would be the single byte 0x1c.
    QTest::newRow("tab and control bytes separate") << QByteArray("a\tb\x01" "c") << Fields{"a", "b", "c"};
    QTest::newRow("DEL and high bytes are text") << QByteArray("\x7f\xe9t\xe9") << Fields{"\x7f\xe9t\xe9"};
    QTest::newRow("two commas give empty field") << QByteArray("a,,b") << Fields{"a", "", "b"};
    QTest::newRow("trailing comma adds nothing") << QByteArray("a,") << Fields{"a"};
    // The last comma closes the field before it and opens no new one, so "a," gives one field and
    // "A,," gives two.
    QTest::newRow("two trailing commas") << QByteArray("A,,") << Fields{"A", ""};
    QTest::newRow("leading comma") << QByteArray(",a") << Fields{"", "a"};
    QTest::newRow("quoted with blank and comma") << QByteArray("\"a b,c\",d") << Fields{"a b,c", "d"};
    QTest::newRow("doubled quotes inside") << QByteArray("\"say \"\"hi\"\"\"") << Fields{"say \"hi\""};
    QTest::newRow("only a doubled quote") << QByteArray("\"\"\"\"") << Fields{"\""};
    QTest::newRow("quote inside bare field") << QByteArray("a\"b,c") << Fields{"a\"b", "c"};
    QTest::newRow("missing closing quote loses last char") << QByteArray("x,\"abc") << Fields{"x", "ab"};
    // The pair turns into one quote, then the b is dropped as the last character of an unclosed
    // field, which leaves a and a quote.
    QTest::newRow("missing closing quote with pair") << QByteArray("\"a\"\"b") << Fields{"a\""};
    QTest::newRow("lone opening quote") << QByteArray("a,\"") << Fields{"a", ""};
    QTest::newRow("text after closing quote") << QByteArray("\"a\"b") << Fields{"a", "b"};
    QTest::newRow("blank after closing quote") << QByteArray("\"a\" b") << Fields{"a", "b"};
    QTest::newRow("NUL ends line") << bytes("a,b\0,c", 6) << Fields{"a", "b"};
    // The NUL comes before the closing quote, so the field counts as unclosed as well: of "ab" the
    // b is lost.
    QTest::newRow("NUL inside quotes ends line") << bytes("\"ab\0c\"", 6) << Fields{"a"};
    QTest::newRow("NUL first") << bytes("\0a", 2) << Fields{};
    QTest::newRow("link with all fields")
        << QByteArray("/m/a.mpg,\"My Title\",/m/a.jpg,\" 0:01:00\",1:02:03")
        << Fields{"/m/a.mpg", "My Title", "/m/a.jpg", " 0:01:00", "1:02:03"};
    QTest::newRow("fields beyond the fifth") << QByteArray("a,b,c,d,e,f,g") << Fields{"a", "b", "c", "d", "e", "f", "g"};
}

void TestCommaText::split() {
    QFETCH(QByteArray, line);
    QFETCH(Fields, fields);
    QCOMPARE(SplitCommaText(line), fields);
}

void TestCommaText::join_data() {
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("no fields") << Fields{} << QByteArray();
    // A single empty field needs the quotes, since an empty line splits into no fields at all.
    QTest::newRow("one empty field") << Fields{""} << QByteArray("\"\"");
    QTest::newRow("two empty fields") << Fields{"", ""} << QByteArray(",");
    // Split reads "A,," as two fields, not three, so a list ending in bare empty fields does not
    // come back whole; roundTrip_data therefore holds none.
    QTest::newRow("empty trailing fields") << Fields{"A", "", ""} << QByteArray("A,,");
    QTest::newRow("plain fields") << Fields{"/m/a.mpg", "Title", "", "0:01:00"} << QByteArray("/m/a.mpg,Title,,0:01:00");
    QTest::newRow("blank") << Fields{"a b"} << QByteArray("\"a b\"");
    QTest::newRow("comma") << Fields{"a,b"} << QByteArray("\"a,b\"");
    QTest::newRow("quote doubled") << Fields{"a\"b\""} << QByteArray("\"a\"\"b\"\"\"");
    QTest::newRow("tab") << Fields{"a\tb"} << QByteArray("\"a\tb\"");
    QTest::newRow("control byte") << Fields{"a\x1f"} << QByteArray("\"a\x1f\"");
    QTest::newRow("NUL") << Fields{bytes("a\0", 2)} << bytes("\"a\0\"", 4);
    // Where char is signed, 0xe9 is negative, and a plain comparison with the blank would take it
    // for a control byte and quote it.
    QTest::newRow("DEL and high bytes unquoted") << Fields{"\x7f\xe9"} << QByteArray("\x7f\xe9");
    QTest::newRow("only a quote") << Fields{"\""} << QByteArray("\"\"\"\"");
    QTest::newRow("leading blank of a time") << Fields{"x", " 1:00:00"} << QByteArray("x,\" 1:00:00\"");
}

void TestCommaText::join() {
    QFETCH(Fields, fields);
    QFETCH(QByteArray, line);
    QCOMPARE(JoinCommaText(fields), line);
}

void TestCommaText::roundTrip_data() {
    QTest::addColumn<Fields>("fields");
    QTest::newRow("comma blank quote") << Fields{"a,b", "c d", "e\"f", "\"", ","};
    QTest::newRow("empty inner fields") << Fields{"a", "", "", "b"};
    QTest::newRow("single empty") << Fields{""};
    QTest::newRow("leading blanks kept inside quotes") << Fields{"  x  ", "\t"};
    QTest::newRow("path with blanks") << Fields{"/home/u/My Movies/a \"best\" one.mpg", "Title, the"};
}

void TestCommaText::roundTrip() {
    QFETCH(Fields, fields);
    QCOMPARE(SplitCommaText(JoinCommaText(fields)), fields);
}

// The single-field reader takes a shortcut past the other fields; on any
// line it must give what the full split gives.
void TestCommaText::singleFieldMatchesSplit() {
    // Comma and quote stand in the list twice, so each is drawn 2 times in 11 and the lines are
    // rich in separators and quoted parts.
    static const char alphabet[] = {'a', 'b', ',', ',', '"', '"', ' ', '\t', '\x01', '\0', '\xe9'};
    // The fixed seed repeats the same lines on the next run, so a failure can be reproduced.
    std::mt19937 rng(20240601);
    std::uniform_int_distribution<int> len(0, 14), pick(0, sizeof alphabet - 1);
    for (int n = 0; n < 20000; ++n) {
        QByteArray line;
        for (int i = len(rng); i > 0; --i)
            line += alphabet[pick(rng)];
        const Fields fields = SplitCommaText(line);
        // The loop goes one past the last field on purpose: an index beyond the end must give an
        // empty array.
        for (int i = 0; i <= fields.size(); ++i) {
            const QByteArray expected = i < fields.size() ? fields[i] : QByteArray();
            // The line is reported in hex because it may hold a NUL or control bytes that would
            // not print.
            if (CommaTextField(line, i) != expected)
                QFAIL(qPrintable(QStringLiteral("line %1 field %2").arg(QString::fromLatin1(line.toHex()), QString::number(i))));
        }
        QVERIFY(CommaTextField(line, -1).isEmpty());
    }
}

void TestCommaText::splitReusesListWithFewerFields() {
    Fields fields{"old1", "old2", "old3", "old4"};
    const Fields shared = fields;  // a copy elsewhere must not change
    // Four old fields go in and two come out, so an entry left over from the longer list would
    // show in the comparison.
    SplitCommaText("x,\"y z\"", fields);
    // The extra parentheses keep the comma between the braces from being read as a separator of
    // macro arguments.
    QCOMPARE(fields, (Fields{"x", "y z"}));
    QCOMPARE(shared, (Fields{"old1", "old2", "old3", "old4"}));
}

QTEST_GUILESS_MAIN(TestCommaText)
#include "test_commatext.moc"
