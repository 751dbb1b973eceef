// The fatal-message table and the "Fatal Errors" section of the strings file.
#include "strings/fatalmessages.h"
#include "strings/stringcontainer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Table = QMap<qint32, QByteArray>;
// The alias lets the map be declared: the comma in QMap<qint32, QByteArray> would split it into
// two macro arguments.
Q_DECLARE_METATYPE(Table)

class TestStringContainer : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Each call truncates and refills one file in dir_, so no bytes of an earlier row are left
    // behind. The QFile closes as the function returns, so the bytes are written out before a
    // caller opens the name. QVERIFY cannot be used in a function that returns a value, hence
    // qFatal.
    QByteArray writeStr(const QByteArray& bytes)
    {
        const QString name = dir_.filePath(QStringLiteral("merlodisc.str"));
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            qFatal("cannot write the strings file");
        return QFile::encodeName(name);
    }
    static const QByteArray builtIn0, builtIn1, builtIn2;

private slots:
    void setString_data();
    void setString();
    void startUp_data();
    void startUp();
    void loadSectionEndsAtNonNumber();
    void strToInt_data();
    void strToInt();
};

const QByteArray TestStringContainer::builtIn0 = "Active Movie driver is not installed. Do you want to install it?";
const QByteArray TestStringContainer::builtIn1 = "Can not create program's forms";
const QByteArray TestStringContainer::builtIn2 = "Can not find/execute Active Movie installer.";

// Each step is "number=text" applied with SetString.
void TestStringContainer::setString_data()
{
    QTest::addColumn<QList<QByteArray>>("steps");
    QTest::addColumn<Table>("expected");
    QTest::newRow("never set") << QList<QByteArray>{} << Table{{0, ""}, {7, ""}};
    QTest::newRow("set") << QList<QByteArray>{"3=a"} << Table{{3, "a"}, {2, ""}};
    QTest::newRow("replaced") << QList<QByteArray>{"3=a", "3=b"} << Table{{3, "b"}};
    QTest::newRow("empty removes") << QList<QByteArray>{"3=a", "3="} << Table{{3, ""}};
    // An empty text for an unknown number must leave nothing that would keep the later 3=c from
    // being stored.
    QTest::newRow("empty for a new number does nothing") << QList<QByteArray>{"3=", "3=c"} << Table{{3, "c"}};
    QTest::newRow("negative and large numbers")
        << QList<QByteArray>{"-1=m", "2147483647=x"} << Table{{-1, "m"}, {2147483647, "x"}, {1, ""}};
}

void TestStringContainer::setString()
{
    QFETCH(QList<QByteArray>, steps);
    QFETCH(Table, expected);
    TStringContainer c;
    for (const QByteArray& step : steps) {
        // The split is at the first '=': "-1=m" gives -1 and "m", "3=" gives 3 and an empty text.
        const qsizetype eq = step.indexOf('=');
        c.SetString(step.left(eq).toInt(), step.mid(eq + 1));
    }
    // The numbers listed in the row are the ones looked at; an empty expected text means that the
    // number has no message.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(c.GetString(it.key()), it.value());
}

void TestStringContainer::startUp_data()
{
    QTest::addColumn<QByteArray>("file");   // "<none>": no strings file
    QTest::addColumn<Table>("expected");
    QTest::newRow("no file") << QByteArray("<none>") << Table{{0, builtIn0}, {1, builtIn1}, {2, builtIn2}};
    QTest::newRow("no section") << QByteArray("[FormMain]\n0=x\n") << Table{{0, builtIn0}, {2, builtIn2}};
    QTest::newRow("only key 0")
        << QByteArray("[Fatal Errors]\n0=Treiber fehlt\n") << Table{{0, "Treiber fehlt"}, {1, builtIn1}, {2, builtIn2}};
    // The section name matches although its letters differ in case, and an empty value takes a
    // built-in text away as SetString does with an empty one.
    QTest::newRow("empty value removes 2")
        << QByteArray("[fatal errors]\n2=\n") << Table{{0, builtIn0}, {2, ""}};
    QTest::newRow("other numbers stored")
        << QByteArray("[Fatal Errors]\n5=five\n007=seven\n") << Table{{5, "five"}, {7, "seven"}, {0, builtIn0}};
    // Both doublings count: the second 0= is passed over, and so is the whole second section,
    // whose name differs in case alone, so 1 keeps its built-in text.
    QTest::newRow("duplicates: first wins")
        << QByteArray("[Fatal Errors]\n0=first\n0=second\n[FATAL ERRORS]\n1=hidden\n")
        << Table{{0, "first"}, {1, builtIn1}};
    QTest::newRow("binary garbage")
        << QByteArray("\x00\xFF\xFE[\x01\n=\n[Fatal Errors\n0\n", 20) << Table{{0, builtIn0}, {1, builtIn1}};
    QTest::newRow("a key that is no number ends the loading")
        << QByteArray("[Fatal Errors]\n0=A\nx=B\n1=C\n") << Table{{0, "A"}, {1, builtIn1}};
}

void TestStringContainer::startUp()
{
    QFETCH(QByteArray, file);
    QFETCH(Table, expected);
    TStringContainer c;
    // The built-in texts go in first: the file's texts then replace or remove them, and what it
    // leaves out stays.
    PutBuiltInFatalMessages(c);
    // none.str is a name that writeStr does not use, so no file left by an earlier row is found
    // under it.
    const QByteArray name = file == "<none>" ? QFile::encodeName(dir_.filePath(QStringLiteral("none.str")))
                                             : writeStr(file);
    OpenStringsFile(c, name);
    QCOMPARE(c.FileName(), name);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(c.GetString(it.key()), it.value());
}

void TestStringContainer::loadSectionEndsAtNonNumber()
{
    TStringContainer c;
    c.SetString(1, "one");
    // LoadSection stores as it reads: 0=A is in the container before 1.5 throws, and 1=C is not
    // reached, so 1 keeps "one".
    c.SetFileName(writeStr("[Fatal Errors]\n0=A\n1.5=B\n1=C\n"));
    try {
        c.LoadSection("Fatal Errors");
        QFAIL("no error for the key 1.5");
    } catch (const Exception& e) {
        QCOMPARE(QByteArray(e.what()), QByteArray("'1.5' is not a valid integer value"));
    }
    QCOMPARE(c.GetString(0), QByteArray("A"));
    QCOMPARE(c.GetString(1), QByteArray("one"));

    // Without a file name there is nothing to load.
    TStringContainer empty;
    empty.LoadSection("Fatal Errors");
    QCOMPARE(empty.GetString(0), QByteArray());
}

void TestStringContainer::strToInt_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("0") << QByteArray("0") << true << 0;
    QTest::newRow("leading zeros") << QByteArray("0012") << true << 12;
    QTest::newRow("signs") << QByteArray("-7") << true << -7;
    QTest::newRow("plus") << QByteArray("+7") << true << 7;
    // 2147483648 does not fit an int, so the literal is made as a long long and cast to match the
    // int column.
    QTest::newRow("lowest") << QByteArray("-2147483648") << true << int(-2147483648LL);
    QTest::newRow("highest") << QByteArray("2147483647") << true << 2147483647;
    QTest::newRow("too large") << QByteArray("2147483648") << false << 0;
    QTest::newRow("far too large") << QByteArray("99999999999999999999") << false << 0;
    QTest::newRow("sign only") << QByteArray("-") << false << 0;
    QTest::newRow("empty") << QByteArray("") << false << 0;
    QTest::newRow("word") << QByteArray("one") << false << 0;
    QTest::newRow("negative word") << QByteArray("-x") << false << 0;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << false << 0;
}

void TestStringContainer::strToInt()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    try {
        // Invalid rows hold 0 as their value, so a StrToInt that answered 0 for "-x" would pass
        // this comparison; QVERIFY(valid) then fails the row.
        QCOMPARE(StrToInt(text), value);
        QVERIFY(valid);
    } catch (const Exception&) {
        QVERIFY(!valid);
    }
}

QTEST_GUILESS_MAIN(TestStringContainer)
#include "test_stringcontainer.moc"
