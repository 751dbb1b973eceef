// The entry points of a track as the controls use them when a list entry
// plays only part of the track: which ones count, where Page Down and Page
// Up go, where the marks stand on the track bar and how the menu names them.
#include "model/entrypointplaces.h"

#include <QtTest>

Q_DECLARE_METATYPE(EntryJump)
Q_DECLARE_METATYPE(EntrySpan)

namespace {
EntryJump seek(std::uint32_t ms)
{
    return {EntryJump::Seek, ms};
}
const EntryJump nextMovie{EntryJump::NextMovie, 0};
const EntryJump nothing{};
} // namespace

class TestEntryPointPlaces : public QObject {
    Q_OBJECT

private slots:
    void within_data()
    {
        QTest::addColumn<EntrySpan>("span");
        QTest::addColumn<QList<std::uint32_t>>("within");
        // The span's own ends are no entry points of it.
        QTest::newRow("ends excluded") << EntrySpan{1000, 9000} << QList<std::uint32_t>{5000};
        QTest::newRow("stop just past one") << EntrySpan{1000, 9001} << QList<std::uint32_t>{5000, 9000};
        QTest::newRow("whole track") << EntrySpan{0, 60000} << QList<std::uint32_t>{1000, 5000, 9000, 12000};
        QTest::newRow("between two") << EntrySpan{5500, 8000} << QList<std::uint32_t>{};
    }
    void within()
    {
        QFETCH(EntrySpan, span);
        QFETCH(QList<std::uint32_t>, within);
        QCOMPARE(EntryPointsWithin({0, 1000, 5000, 9000, 12000}, span), within);
    }

    void jumps_data()
    {
        QTest::addColumn<QList<std::uint32_t>>("entries");
        QTest::addColumn<std::uint32_t>("position");
        QTest::addColumn<EntryJump>("pageDown");
        QTest::addColumn<EntryJump>("pageUp");
        // The span from 5 s to 30 s of a track with entry points on both sides of it.
        const QList<std::uint32_t> entries{2000, 10000, 20000, 40000};
        QTest::newRow("at the span's start") << entries << 5000u << seek(10000) << seek(5000);
        QTest::newRow("early in the span") << entries << 8000u << seek(10000) << seek(5000);
        QTest::newRow("on the first inside") << entries << 10000u << seek(20000) << seek(5000);
        QTest::newRow("first inside, later") << entries << 15000u << seek(20000) << seek(10000);
        QTest::newRow("last inside, within two seconds") << entries << 21000u << nextMovie << seek(10000);
        // The entry point after the span's stop is not gone to.
        QTest::newRow("last inside, later") << entries << 25000u << nextMovie << seek(20000);
        QTest::newRow("all outside") << QList<std::uint32_t>{2000, 40000} << 10000u << nothing << nothing;
        QTest::newRow("none at all") << QList<std::uint32_t>{} << 10000u << nothing << nothing;
    }
    void jumps()
    {
        QFETCH(QList<std::uint32_t>, entries);
        QFETCH(std::uint32_t, position);
        QFETCH(EntryJump, pageDown);
        QFETCH(EntryJump, pageUp);
        const EntrySpan span{5000, 30000};
        QCOMPARE(NextEntryJumpWithin(entries, span, position), pageDown);
        QCOMPARE(PreviousEntryJumpWithin(entries, span, position), pageUp);
    }

    void markPlaces_data()
    {
        QTest::addColumn<std::uint32_t>("entry");
        QTest::addColumn<int>("startSec");
        QTest::addColumn<int>("lastValue");
        QTest::addColumn<double>("place");
        QTest::newRow("whole track") << 2000u << 0 << 6 << 1.0 / 3;
        // The bar's 0 is the selection's start second.
        QTest::newRow("from the second second") << 2000u << 1 << 5 << 0.2;
        QTest::newRow("between seconds") << 4500u << 1 << 5 << 0.7;
        QTest::newRow("before the bar") << 500u << 1 << 5 << 0.0;
        QTest::newRow("past the bar") << 9000u << 1 << 5 << 1.0;
        QTest::newRow("a bar of no length") << 2000u << 0 << 0 << -1.0;
    }
    void markPlaces()
    {
        QFETCH(std::uint32_t, entry);
        QFETCH(int, startSec);
        QFETCH(int, lastValue);
        QFETCH(double, place);
        QVERIFY2(qAbs(EntryMarkPlace(entry, startSec, lastValue) - place) < 1e-9,
                 qPrintable(QString::number(EntryMarkPlace(entry, startSec, lastValue))));
    }

    void labels_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("number");
        QTest::addColumn<std::uint32_t>("entry");
        QTest::addColumn<std::uint32_t>("start");
        QTest::addColumn<QString>("label");
        QTest::newRow("built-in") << QStringLiteral("Entry %d") << 1 << 2000u << 0u << QStringLiteral("Entry 1  0:00:02");
        QTest::newRow("read a frame early") << QStringLiteral("Entry %d") << 2 << 3960u << 0u << QStringLiteral("Entry 2  0:00:04");
        QTest::newRow("from the span's start") << QStringLiteral("Entry %d") << 1 << 4000u << 1000u
                                               << QStringLiteral("Entry 1  0:00:03");
        QTest::newRow("past an hour") << QStringLiteral("Entry %d") << 12 << 3723400u << 0u
                                      << QStringLiteral("Entry 12  1:02:03");
        QTest::newRow("translated") << QStringLiteral("Kapitel %d:") << 3 << 5000u << 0u << QStringLiteral("Kapitel 3:  0:00:05");
        // A translation that asks for text where the number goes is not used.
        QTest::newRow("wrong format") << QStringLiteral("Entry %s") << 2 << 5000u << 0u << QStringLiteral("Entry 2  0:00:05");
    }
    void labels()
    {
        QFETCH(QString, format);
        QFETCH(int, number);
        QFETCH(std::uint32_t, entry);
        QFETCH(std::uint32_t, start);
        QFETCH(QString, label);
        QCOMPARE(EntryPointLabel(format, number, entry, start), label);
    }
};

QTEST_APPLESS_MAIN(TestEntryPointPlaces)
#include "test_entrypointplaces.moc"
