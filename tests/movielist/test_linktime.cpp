// The time text of a link's start and stop, its masked edit, and the filters
// of the file dialogs.
#include "movielist/linktime.h"
#include "movielist/timeedit.h"
#include "widgets/filedialogs.h"

#include <QtTest>

namespace {
// Fixes the separator so that the expected strings hold under any system setting. The tests of
// TTimeEdit pass it no format, so they translate the ':' of their rows to
// TimeFormat::system().separator instead.
TimeFormat withSeparator(QChar c)
{
    TimeFormat f;
    f.separator = c;
    return f;
}
} // namespace

// Covers the time text in three stages: the plain functions that write, check and complete it,
// then the masked edit that applies them while keys arrive, and last the filter strings of the
// file dialogs. The edits are never shown; keys and focus changes are sent to them directly, so no
// test here depends on a window being exposed.
class TestLinkTime : public QObject {
    Q_OBJECT

private slots:
    // The text is eight characters wide: a one-digit hour gets a leading blank, not a zero. For
    // 45296 the parts are 12 * 3600 + 34 * 60 + 56, which gives "12:34:56".
    void text_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << " 0:00:00";
        QTest::newRow("ninety seconds") << 90.0 << " 0:01:30";
        QTest::newRow("one-digit hour") << 3723.0 << " 1:02:03";
        QTest::newRow("two-digit hour") << 45296.0 << "12:34:56";
        QTest::newRow("last second of the day") << 86399.0 << "23:59:59";
        // 90000 - 86400 leaves 3600 seconds, so the whole day is dropped and one hour remains.
        QTest::newRow("a day and more: its time of day") << 90000.0 << " 1:00:00";
        // Cut, not rounded: 59.999 rounded would give " 0:01:00".
        QTest::newRow("parts of a second are dropped") << 59.999 << " 0:00:59";
    }
    void text()
    {
        QFETCH(double, seconds);
        QTEST(LinkTimeText(SecondsToTime(seconds), withSeparator(QLatin1Char(':'))), "text");
    }

    void textWithOtherSeparators()
    {
        QCOMPARE(LinkTimeText(SecondsToTime(3723), withSeparator(QLatin1Char('.'))), QStringLiteral(" 1.02.03"));
        // The text reads back as the same time under the same conventions.
        const TimeFormat dot = withSeparator(QLatin1Char('.'));
        // The default of 0 is what a failed parse returns, so an unreadable text would show up
        // here as midnight instead of 12:34:56.
        QCOMPARE(StrToTimeDef(LinkTimeText(SecondsToTime(45296), dot), 0, dot), SecondsToTime(45296));
    }

    void check_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("entry");
        // The results travel as int, so the data column needs no metatype declared for the enum.
        const int valid = int(LinkTimeEntry::Valid), incomplete = int(LinkTimeEntry::Incomplete),
                  none = int(LinkTimeEntry::NotATime);
        // The outcomes split by form first and range second. Digits in their places but out of
        // range are NotATime, while a text whose form is wrong is Incomplete, even with a sign or
        // a foreign separator in it. The one blank that counts as filled is the first hour digit:
        // " 0:01:30" is valid, "1 :00:00" is not.
        QTest::newRow("one-digit hour") << " 0:01:30" << valid;
        QTest::newRow("two-digit hour") << "23:59:59" << valid;
        QTest::newRow("hours past the day") << "24:00:00" << none;
        QTest::newRow("minutes past the hour") << "00:60:00" << none;
        QTest::newRow("all nines") << "99:99:99" << none;
        QTest::newRow("second hour digit missing") << "1 :00:00" << incomplete;
        QTest::newRow("seconds unfilled") << " 1:00:  " << incomplete;
        QTest::newRow("all unfilled") << "  :  :  " << incomplete;
        QTest::newRow("a sign") << "-1:00:00" << incomplete;
        QTest::newRow("too short") << "1:00:00" << incomplete;
        QTest::newRow("another separator") << " 1.00.00" << incomplete;
    }
    void check()
    {
        QFETCH(QString, text);
        QTEST(int(CheckLinkTime(text, withSeparator(QLatin1Char(':')))), "entry");
    }

    void maskEscapesTheSeparator()
    {
        // A separator the mask would read as a placeholder stays a literal.
        QLineEdit edit;
        // In a Qt input mask a plain 'h' stands for an optional hexadecimal digit. Unescaped, the
        // separator positions would take typed characters and the text below would not come out as
        // eight fixed places.
        edit.setInputMask(LinkTimeMask(withSeparator(QLatin1Char('h'))));
        edit.setText(QStringLiteral("12h34h56"));
        QCOMPARE(edit.displayText(), QStringLiteral("12h34h56"));
        QVERIFY(edit.hasAcceptableInput());
    }

    void editRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one-digit hour") << " 0:01:30";
        QTest::newRow("two-digit hour") << "12:00:05";
    }
    void editRoundTrip()
    {
        QFETCH(QString, text);
        // TTimeEdit works with the system's separator, so the row's text has to be turned into
        // that form before it can be set or compared.
        const QChar sep = TimeFormat::system().separator;
        text.replace(QLatin1Char(':'), sep);
        TTimeEdit edit;
        edit.setEditText(text);
        QCOMPARE(edit.EditText(), text);
        QCOMPARE(int(edit.Entry()), int(LinkTimeEntry::Valid));
        // Setting the text from the program must not count as a change by the user;
        // typingInTheEdit checks the opposite for keys.
        QVERIFY(!edit.isModified());
    }

    void typingInTheEdit_data()
    {
        QTest::addColumn<QString>("before");   // with ':' for the separator
        QTest::addColumn<int>("cursor");       // -1: the whole text selected
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        const QString zero = QStringLiteral(" 0:00:00");
        // With the whole text selected, six digits fill the places from left to right; with fewer,
        // as in the rows below, the digits gather at the seconds, so "12" ends as " 0:00:12".
        QTest::newRow("all digits") << zero << -1 << "010203" << "01:02:03";
        QTest::newRow("a blank for the first hour digit") << zero << -1 << " 10203" << " 1:02:03";
        QTest::newRow("a sign is not taken") << zero << -1 << "-1" << " 0:00:01";
        QTest::newRow("letters are not taken") << zero << -1 << "ab12" << " 0:00:12";
        // Where Tab or the label's key puts the cursor: the first blank.
        QTest::newRow("a one-digit hour from the start") << zero << 0 << "1:30:00" << " 1:30:00";
        QTest::newRow("a one-digit hour over the whole text") << zero << -1 << "1:30:00" << " 1:30:00";
        // The separator typed after the '1' closes the hours: the old second digit '2' goes and
        // the '1' moves to the ones place, giving " 1" and not "12".
        QTest::newRow("a one-digit hour over two digits") << "12:45:00" << 0 << "1:30:00" << " 1:30:00";
        QTest::newRow("a two-digit hour") << zero << 0 << "12:30:00" << "12:30:00";
        // Closing a part with one digit moves that digit to the ones place, so the '5' reads as 05
        // minutes and not as 50.
        QTest::newRow("one-digit minutes and seconds") << zero << 0 << "0:5:09" << " 0:05:09";
    }
    void typingInTheEdit()
    {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        const QChar sep = TimeFormat::system().separator;
        for (QString* s : {&before, &keys, &text})
            s->replace(QLatin1Char(':'), sep);
        TTimeEdit edit;
        edit.setEditText(before);
        if (cursor < 0)
            edit.selectAll();
        else
            edit.setCursorPosition(cursor);
        // One press and release for each character, so the edit has to cope with each partial text
        // on the way and not just with the final one.
        QTest::keyClicks(&edit, keys);
        QCOMPARE(edit.EditText(), text);
        QVERIFY(edit.isModified());
    }

    // A new time typed over the whole text, as after Tab, the label's key
    // or the click that gives the edit the focus: what it shows while typed
    // and what leaving the edit makes of it (empty: refused, left as shown).
    void typingANewTime_data()
    {
        QTest::addColumn<QString>("before");   // with ':' for the separator
        QTest::addColumn<QString>("keys");     // '\b' for Backspace
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("left");
        const QString zero = QStringLiteral(" 0:00:00");
        // Digits push in from the right: "130" shows as 1 minute 30, and a fourth and fifth digit
        // move it on to "1:30:00". The shown text may hold parts past 59; the carry is made on
        // leaving, so "75" shows as " 0:00:75" and is left as " 0:01:15".
        QTest::newRow("one digit: seconds") << zero << "5" << " 0:00:05" << " 0:00:05";
        QTest::newRow("over an earlier time") << "12:34:56" << "5" << " 0:00:05" << " 0:00:05";
        QTest::newRow("seconds past 59 carry") << zero << "75" << " 0:00:75" << " 0:01:15";
        QTest::newRow("three digits: minutes and seconds") << zero << "130" << " 0:01:30" << " 0:01:30";
        QTest::newRow("five digits") << zero << "13000" << " 1:30:00" << " 1:30:00";
        QTest::newRow("a separator ends the seconds") << zero << "1:2" << " 0:01:02" << " 0:01:02";
        QTest::newRow("two separators end the minutes") << zero << "::5" << " 0:00:05" << " 0:00:05";
        QTest::newRow("hours alone") << zero << "5::" << " 5:00:00" << " 5:00:00";
        QTest::newRow("minutes past 59 carry") << zero << "90:00" << " 0:90:00" << " 1:30:00";
        QTest::newRow("a two-digit hour typed stays") << zero << "010203" << "01:02:03" << "01:02:03";
        QTest::newRow("a seventh digit is not taken") << zero << "1234567" << "12:34:56" << "12:34:56";
        QTest::newRow("a third separator is not taken") << zero << ":::5" << " 0:00:05" << " 0:00:05";
        QTest::newRow("Backspace takes the last key back") << zero << "130\b" << " 0:00:13" << " 0:00:13";
        // Taking back the last typed digit leaves zero and does not bring back the earlier time.
        // Backspace before any digit, in the next row, empties the places instead.
        QTest::newRow("everything taken back") << " 0:00:10" << "5\b" << " 0:00:00" << " 0:00:00";
        QTest::newRow("emptied") << " 0:00:10" << "\b" << "  :  :  " << " 0:00:00";
        QTest::newRow("emptied, then seconds") << " 0:00:10" << "\b5" << " 0:00:05" << " 0:00:05";
        QTest::newRow("past the day") << zero << "99:99:99" << "99:99:99" << "";
        // 23:59:60 would carry to 24:00:00, which is no time of day, so leaving refuses it and
        // keeps what was typed.
        QTest::newRow("a carry past the day") << zero << "235960" << "23:59:60" << "";
        QTest::newRow("the day's last second") << zero << "235959" << "23:59:59" << "23:59:59";
    }
    void typingANewTime()
    {
        QFETCH(QString, before);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(QString, left);
        const QChar sep = TimeFormat::system().separator;
        for (QString* s : {&before, &keys, &shown, &left})
            s->replace(QLatin1Char(':'), sep);
        TTimeEdit edit;
        edit.setEditText(before);
        // The edit is not shown and so gets no real focus; the event is sent by hand. It makes the
        // edit select its whole text, and the typing below starts from that state.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&edit, &in);
        QCOMPARE(edit.selectedText().size(), edit.displayText().size());
        // Keys go one at a time because '\b' stands for the Backspace key, which has to be sent as
        // a key of its own.
        for (QChar c : keys) {
            if (c == QLatin1Char('\b'))
                QTest::keyClick(&edit, Qt::Key_Backspace);
            else
                QTest::keyClicks(&edit, QString(c));
        }
        QCOMPARE(edit.EditText(), shown);
        QVERIFY(edit.isModified());
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&edit, &out);
        // A refused text stays exactly as shown and Entry() tells NotATime, so the caller can
        // still find out that the user's input is no time.
        QCOMPARE(edit.EditText(), left.isEmpty() ? shown : left);
        QCOMPARE(int(edit.Entry()), int(left.isEmpty() ? LinkTimeEntry::NotATime : LinkTimeEntry::Valid));
        QVERIFY(edit.isModified());
    }

    // What is left partial where the user put the cursor, completed.
    void completion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("completed");   // empty: refused
        QTest::newRow("a time stays as it is") << "01:02:03" << "01:02:03";
        QTest::newRow("seconds unfilled") << " 0:01:  " << " 0:01:00";
        // A lone digit belongs to the ones place wherever it stands in its part: "3 " becomes 03,
        // not 30, and "5 " in the hours becomes " 5".
        QTest::newRow("one digit of the seconds") << " 0:01:3 " << " 0:01:03";
        QTest::newRow("one digit of the hours") << "5 :00:00" << " 5:00:00";
        QTest::newRow("nothing") << "  :  :  " << " 0:00:00";
        QTest::newRow("seconds carry") << " 0:00:75" << " 0:01:15";
        QTest::newRow("hours past the day") << "24:00:00" << "";
        QTest::newRow("all nines") << "99:99:99" << "";
        QTest::newRow("a carry into the next day") << "23:59:60" << "";
        QTest::newRow("a sign") << "-1:00:00" << "";
        QTest::newRow("another separator") << " 1.00.00" << "";
        QTest::newRow("too short") << "1:00:00" << "";
    }
    void completion()
    {
        QFETCH(QString, text);
        QFETCH(QString, completed);
        const QString done = CompleteLinkTime(text, withSeparator(QLatin1Char(':')));
        // Refusal is told by a null string, not just an empty one. The check runs both ways: a
        // good text must not give null, and a refused one must.
        QCOMPARE(done.isNull(), completed.isEmpty());
        if (!completed.isEmpty())
            QCOMPARE(done, completed);
    }

    void escapeUndoesTheTyping()
    {
        TTimeEdit edit;
        const QString before = LinkTimeText(SecondsToTime(10));
        // Ten seconds, so that the restored text differs both from the typed "99" and from the
        // zero that an emptied edit falls back to.
        edit.setEditText(before);
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&edit, &in);
        edit.selectAll();
        QTest::keyClicks(&edit, QStringLiteral("99"));
        QTest::keyClick(&edit, Qt::Key_Escape);
        QCOMPARE(edit.EditText(), before);
        // Escape takes back the modified mark along with the text, so an abandoned entry does not
        // look like a change.
        QVERIFY(!edit.isModified());
    }

    void nameFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("names");
        // The filter is a row of text|patterns pairs with ';' between patterns. Patterns already
        // in the text are replaced by those of the pair, and "*.*" becomes "*", since as a
        // wildcard it would ask for a dot in the name.
        QTest::newRow("lists and all files")
            << "Movie lists (*.mls)|*.mls|All files (*.*)|*.*"
            << QStringList{"Movie lists (*.mls)", "All files (*)"};
        QTest::newRow("several patterns, text without them")
            << "All Images|*.dib;*.bmp;*.jpg|Movie files (*.mpg;*.mpeg)|*.mpg;*.mpeg"
            << QStringList{"All Images (*.dib *.bmp *.jpg)", "Movie files (*.mpg *.mpeg)"};
        // Without a second half the text serves as its own pattern.
        QTest::newRow("a text without patterns") << "Odd" << QStringList{"Odd (Odd)"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("blanks round patterns") << "X| *.a ; *.b ;" << QStringList{"X (*.a *.b)"};
    }
    void nameFilters()
    {
        QFETCH(QString, filter);
        QTEST(QtNameFilters(filter), "names");
    }
};

QTEST_MAIN(TestLinkTime)
#include "test_linktime.moc"
