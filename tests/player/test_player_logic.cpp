// The player's arithmetic without a window: time text, the played selection,
// track bar pages and the end-of-selection test.
#include "model/endofselection.h"
#include "model/movietime.h"
#include "model/playselection.h"
#include "model/timetext.h"

#include <QtTest>

// Checks the player's calculations with tables of inputs and expected results, without a form or a
// device. Times enter as seconds and pass through SecondsToTime() into a value counted in days,
// which the formatting and selection functions take. PlaySelectionOf() turns start, stop and movie
// length into milliseconds and whole seconds. EndOfSelection is the one part with state: it is fed
// positions tick by tick and must be Reset() before a new play.
class TestPlayerLogic : public QObject {
    Q_OBJECT

private slots:
    void formatMovieTime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0:00:00";
        QTest::newRow("65 s") << 65.0 << "0:01:05";
        QTest::newRow("1 h 2 min 5 s") << 3725.0 << "1:02:05";
        // The text shows the time of day, so whole days drop out: 90000 - 86400 = 3600 seconds,
        // shown as 1:00:00. Hours have no leading zero.
        QTest::newRow("25 h keeps the time of day") << 90000.0 << "1:00:00";
        QTest::newRow("a day is midnight") << 86400.0 << "0:00:00";
        QTest::newRow("milliseconds dropped") << 59.999 << "0:00:59";
        // 59.9996 s is 59999.6 ms, which rounds to 60000 ms and so to a full minute. The row above
        // has exactly 59999 ms, and its fraction of a second is cut off, not rounded.
        QTest::newRow("rounded to the millisecond first") << 59.9996 << "0:01:00";
        QTest::newRow("ten hours") << 36001.0 << "10:00:01";
        QTest::newRow("23:59:59") << 86399.0 << "23:59:59";
    }
    void formatMovieTime()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(FormatMovieTime(SecondsToTime(seconds)), text);
    }

    // Each limit is tested on both sides: 60, 3600 and 36000 still belong to the smaller page, and
    // one more moves to the next.
    void pageSize_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("page");
        QTest::newRow("0") << 0 << 10;
        QTest::newRow("60") << 60 << 10;
        QTest::newRow("61") << 61 << 60;
        QTest::newRow("3600") << 3600 << 60;
        QTest::newRow("3601") << 3601 << 600;
        QTest::newRow("36000") << 36000 << 600;
        QTest::newRow("36001") << 36001 << 6000;
    }
    void pageSize()
    {
        QFETCH(int, maximum);
        QFETCH(int, page);
        QCOMPARE(TrackBarPageSize(maximum), page);
    }

    void selection_data()
    {
        QTest::addColumn<double>("start");   // seconds
        QTest::addColumn<double>("stop");
        QTest::addColumn<uint>("lengthMs");
        QTest::addColumn<int>("startMs");
        QTest::addColumn<int>("stopMs");
        QTest::addColumn<int>("startSec");
        QTest::addColumn<int>("stopSec");
        QTest::addColumn<bool>("toEnd");
        // A stop that is not after the start means the end of the movie, here 95500 ms. As whole
        // seconds, 95.5 rounds to the even 96.
        QTest::newRow("no selection: whole movie") << 0.0 << 0.0 << 95500u << 0 << 95500 << 0 << 96 << false;
        QTest::newRow("stop before start: to the end") << 30.0 << 10.0 << 62400u << 30000 << 62400 << 30 << 62 << false;
        QTest::newRow("stop equal to start: to the end") << 30.0 << 30.0 << 40000u << 30000 << 40000 << 30 << 40 << false;
        QTest::newRow("a selection") << 12.6 << 70.0 << 100000u << 12600 << 70000 << 13 << 70 << false;
        // Exact halves go to the even neighbour: 12.5 gives 12 and 20.5 gives 20, while in the
        // next row 13.5 gives 14 and 21.5 gives 22. The millisecond values keep the half.
        QTest::newRow("half to even, down") << 12.5 << 20.5 << 100000u << 12500 << 20500 << 12 << 20 << false;
        QTest::newRow("half to even, up") << 13.5 << 21.5 << 100000u << 13500 << 21500 << 14 << 22 << false;
        QTest::newRow("length with a fraction") << 0.0 << 0.0 << 2999u << 0 << 2999 << 0 << 3 << false;
        // The end of the selection is the earlier of the stop and the movie's end.
        QTest::newRow("stop beyond the end") << 1.0 << 60.0 << 3000u << 1000 << 3000 << 1 << 3 << false;
        // The start is limited to the movie's length as well, so the selection becomes empty at
        // 3000 ms and never runs backwards.
        QTest::newRow("start and stop beyond the end") << 10.0 << 60.0 << 3000u << 3000 << 3000 << 3 << 3 << false;
        QTest::newRow("start beyond the end, no stop") << 10.0 << 0.0 << 3000u << 3000 << 3000 << 3 << 3 << false;
        // A length of 0 means unknown, so it must not act as a limit: the stop stays at 60000 ms
        // and toEnd stays false.
        QTest::newRow("unknown length keeps the stop") << 1.0 << 60.0 << 0u << 1000 << 60000 << 1 << 60 << false;
        // Without a length the end of the movie is wherever the device stops:
        // the stop starts at the start and grows as the movie plays.
        QTest::newRow("unknown length, no selection: to the end") << 0.0 << 0.0 << 0u << 0 << 0 << 0 << 0 << true;
        // toEnd is true when the length is unknown and no stop lies after the start. The stop then
        // equals the start, 12600 ms, and does not mark a real end.
        QTest::newRow("unknown length, start only: to the end") << 12.6 << 0.0 << 0u << 12600 << 12600 << 13 << 13
                                                                << true;
        QTest::newRow("unknown length, stop before start: to the end") << 30.0 << 10.0 << 0u << 30000 << 30000 << 30
                                                                       << 30 << true;
    }
    void selection()
    {
        QFETCH(double, start);
        QFETCH(double, stop);
        QFETCH(uint, lengthMs);
        const PlaySelection s = PlaySelectionOf(SecondsToTime(start), SecondsToTime(stop), lengthMs);
        // QTEST compares with the column of that name in the current row. The casts are needed
        // because the value's type must match the column's, which is int.
        QTEST(int(s.startMs), "startMs");
        QTEST(int(s.stopMs), "stopMs");
        QTEST(int(s.startSec), "startSec");
        QTEST(int(s.stopSec), "stopSec");
        QTEST(s.toEnd, "toEnd");
    }

    void timeOfDay()
    {
        QCOMPARE(TimeOfDayMs(SecondsToTime(3723.456)), 3723456);
        // The argument counts days, and the whole day is dropped: 0.5 * 86400000 ms = 43200000.
        QCOMPARE(TimeOfDayMs(1.5), 43200000);            // a day and a half: noon
        QCOMPARE(TimeOfDayMs(std::nan("")), 0);
        QCOMPARE(TimeOfDayMs(1e300), 0);                 // no overflow on absurd values
    }

    // Each row feeds 500 ms ticks: the positions, and the index of the tick
    // at which the end is expected (-1: never).
    void endOfSelection_data()
    {
        QTest::addColumn<int>("stopMs");
        QTest::addColumn<QList<uint>>("positions");
        QTest::addColumn<int>("endsAt");
        // Reaching the stop is enough: 10000 at index 2 ends the selection at once, without
        // waiting for a standstill.
        QTest::newRow("reaches the stop") << 10000 << QList<uint>{9000, 9500, 10000} << 2;
        QTest::newRow("passes the stop") << 10000 << QList<uint>{9900, 10400} << 1;
        // 2% of 10000 is 200, so the last stretch begins above 9800. The position 9850 is new at
        // index 1 and has to repeat until index 4 before it counts as standing still.
        QTest::newRow("stands still inside the last 2%")
            << 10000 << QList<uint>{9700, 9850, 9850, 9850, 9850} << 4;
        QTest::newRow("stands still earlier: goes on")
            << 10000 << QList<uint>{5000, 5000, 5000, 5000, 5000, 5000} << -1;
        // The edge is 100000 - 2000 = 98000. A standstill at 97000 lies before it and is taken for
        // a pause in progress, not the end.
        QTest::newRow("2% is of the stop, not of the selection")
            << 100000 << QList<uint>{97000, 97000, 97000, 97000} << -1;
        // One millisecond past the edge is enough. The movie stands still from the first sample
        // here, so the end comes at index 2.
        QTest::newRow("just inside 2%") << 100000 << QList<uint>{98001, 98001, 98001} << 2;
        QTest::newRow("at the 2% edge: not inside") << 100000 << QList<uint>{98000, 98000, 98000, 98000} << -1;
        // The same edge for a long movie: 98% of 6000000 is 5880000, and the position must be
        // greater than that.
        QTest::newRow("100 minutes: beyond 5 880 000")
            << 6000000 << QList<uint>{5880001, 5880001, 5880001} << 2;
        QTest::newRow("100 minutes: at 5 880 000 it goes on")
            << 6000000 << QList<uint>{5880000, 5880000, 5880000, 5880000} << -1;
        QTest::newRow("moving inside 2%: goes on") << 10000 << QList<uint>{9810, 9850, 9890, 9930, 9970} << -1;
        QTest::newRow("stop of 0 ends at once") << 0 << QList<uint>{0} << 0;
    }
    void endOfSelection()
    {
        QFETCH(int, stopMs);
        QFETCH(QList<uint>, positions);
        QFETCH(int, endsAt);
        EndOfSelection d;
        d.Reset();
        int ended = -1;
        // Stops at the first tick that reports the end, so ended holds that index, or -1 when the
        // positions run out.
        for (int i = 0; i < positions.size() && ended < 0; ++i)
            if (d.Sample(positions[i], stopMs))
                ended = i;
        QCOMPARE(ended, endsAt);
    }

    // Shows that Reset() discards a standstill already found. The first round reports the end on
    // its third sample, the round after the second Reset() on its fourth, so the count is not the
    // same for a new object and a used one.
    void resetNeedsTwoFreshSamples()
    {
        EndOfSelection d;
        d.Reset();
        // Two equal samples inside the last 2% have been taken...
        QVERIFY(!d.Sample(9900, 10000));
        QVERIFY(!d.Sample(9900, 10000));
        QVERIFY(d.Sample(9900, 10000));
        // ...a new play from the same place starts the comparison afresh:
        // two new samples, one second apart, are needed again.
        d.Reset();
        QVERIFY(!d.Sample(9900, 10000));
        QVERIFY(!d.Sample(9900, 10000));
        QVERIFY(!d.Sample(9900, 10000));
        QVERIFY(d.Sample(9900, 10000));
    }
};

// No application object is created; these tests use neither widgets nor an event loop.
QTEST_APPLESS_MAIN(TestPlayerLogic)
#include "test_player_logic.moc"
