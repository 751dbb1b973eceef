// Where Page Down and Page Up take a track with entry points, from every
// kind of place in it: before the first entry point, just before one (where
// a jump may land), inside the first two seconds after one and later, and
// past the last.
#include "model/entrypointjumps.h"

#include <QtTest>

#include <limits>

Q_DECLARE_METATYPE(EntryJump)

namespace {
const QList<std::uint32_t> chapters{10000, 20000, 60000};

EntryJump seek(std::uint32_t ms)
{
    return {EntryJump::Seek, ms};
}
const EntryJump nextMovie{EntryJump::NextMovie, 0};
const EntryJump nothing{};
} // namespace

class TestEntryPointJumps : public QObject {
    Q_OBJECT

private slots:
    void jumps_data()
    {
        QTest::addColumn<QList<std::uint32_t>>("entries");
        QTest::addColumn<std::uint32_t>("position");
        QTest::addColumn<EntryJump>("pageDown");
        QTest::addColumn<EntryJump>("pageUp");
        QTest::newRow("at the track's start") << chapters << 0u << seek(10000) << seek(0);
        QTest::newRow("before the first, late") << chapters << 9700u << seek(10000) << seek(0);
        QTest::newRow("landed just before the first") << chapters << 9800u << seek(20000) << seek(0);
        QTest::newRow("on the first") << chapters << 10000u << seek(20000) << seek(0);
        QTest::newRow("first, within two seconds") << chapters << 11999u << seek(20000) << seek(0);
        QTest::newRow("first, two seconds in") << chapters << 12000u << seek(20000) << seek(10000);
        QTest::newRow("first, just before the second") << chapters << 19700u << seek(20000) << seek(10000);
        QTest::newRow("landed just before the second") << chapters << 19800u << seek(60000) << seek(10000);
        QTest::newRow("second, within two seconds") << chapters << 21000u << seek(60000) << seek(10000);
        QTest::newRow("second, later") << chapters << 45000u << seek(60000) << seek(20000);
        QTest::newRow("on the last") << chapters << 60000u << nextMovie << seek(20000);
        QTest::newRow("past the last") << chapters << 3600000u << nextMovie << seek(60000);
        QTest::newRow("at the last place a position has")
            << chapters << std::numeric_limits<std::uint32_t>::max() << nextMovie << seek(60000);
        // Two entry points closer than the time a jump may land off.
        const QList<std::uint32_t> close{5000, 5300, 9000};
        QTest::newRow("close pair, before it") << close << 1000u << seek(5000) << seek(0);
        QTest::newRow("close pair, on the first") << close << 5000u << seek(5300) << seek(0);
        QTest::newRow("close pair, landed just before the second") << close << 5100u << seek(9000) << seek(0);
        QTest::newRow("close pair, in the second") << close << 8000u << seek(9000) << seek(5300);
        const QList<std::uint32_t> one{30000};
        QTest::newRow("one, before it") << one << 100u << seek(30000) << seek(0);
        QTest::newRow("one, after it") << one << 40000u << nextMovie << seek(30000);
        QTest::newRow("one, just after it") << one << 30500u << nextMovie << seek(0);
        QTest::newRow("none") << QList<std::uint32_t>{} << 5000u << nothing << nothing;
        QTest::newRow("none, at the start") << QList<std::uint32_t>{} << 0u << nothing << nothing;
    }
    void jumps()
    {
        QFETCH(QList<std::uint32_t>, entries);
        QFETCH(std::uint32_t, position);
        QTEST(NextEntryJump(entries, position), "pageDown");
        QTEST(PreviousEntryJump(entries, position), "pageUp");
    }

    // Page Down pressed again and again from the start visits every entry
    // point once, even when each jump lands a little early, then leaves.
    void pageDownWalksEveryEntryPoint_data()
    {
        QTest::addColumn<int>("landingOff");
        QTest::newRow("landing where aimed") << 0;
        QTest::newRow("landing a frame early") << -40;
        QTest::newRow("landing 200 ms early") << -200;
        QTest::newRow("landing 400 ms late") << 400;
    }
    void pageDownWalksEveryEntryPoint()
    {
        QFETCH(int, landingOff);
        QList<std::uint32_t> visited;
        std::uint32_t position = 0;
        for (EntryJump jump = NextEntryJump(chapters, position); jump.kind == EntryJump::Seek;
             jump = NextEntryJump(chapters, position)) {
            visited.append(jump.ms);
            position = std::uint32_t(std::int64_t(jump.ms) + landingOff);
            QVERIFY(visited.size() <= chapters.size());
        }
        QCOMPARE(visited, chapters);
        QCOMPARE(NextEntryJump(chapters, position), nextMovie);
        // And Page Up from there walks them back to the track's start.
        QList<std::uint32_t> back;
        for (int i = 0; i < 5; ++i) {
            const EntryJump jump = PreviousEntryJump(chapters, position);
            back.append(jump.ms);
            position = std::uint32_t(std::max<std::int64_t>(0, std::int64_t(jump.ms) + landingOff));
        }
        QCOMPARE(back, QList<std::uint32_t>({20000, 10000, 0, 0, 0}));
    }
};

QTEST_MAIN(TestEntryPointJumps)
#include "test_entrypointjumps.moc"
