// Keeping the desktop awake: which way holds, and that every hold is let go
// once, whatever order the answers come in.
#include "desktop/idleinhibitor.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <utility>

namespace {

// A way that answers as told and writes what it is asked into a shared log.
struct ScriptedWay : IdleHoldWay {
    enum Answer { Holds, Refuses, Later };
    ScriptedWay(QString name, Answer answer, QStringList* log) : name(std::move(name)), answer(answer), log(log) {}
    ~ScriptedWay() override { log->append(name + " gone"); }
    void Hold(std::function<void(bool)> done) override
    {
        log->append(name + " hold");
        if (answer == Later)
            waiting = std::move(done);
        else
            done(answer == Holds);
    }
    void LetGo() override { log->append(name + " let go"); }
    void answerNow(bool held)
    {
        auto done = std::move(waiting);
        waiting = nullptr;
        done(held);
    }
    QString name;
    Answer answer;
    QStringList* log;
    std::function<void(bool)> waiting;
};

struct Ways {
    std::vector<std::unique_ptr<IdleHoldWay>> list;
    std::vector<ScriptedWay*> raw;
    Ways(QStringList* log, std::initializer_list<ScriptedWay::Answer> answers)
    {
        const char* names[] = {"service", "portal", "x11"};
        int i = 0;
        for (ScriptedWay::Answer a : answers) {
            auto way = std::make_unique<ScriptedWay>(QLatin1String(names[i++]), a, log);
            raw.push_back(way.get());
            list.push_back(std::move(way));
        }
    }
};

} // namespace

class TestIdleInhibitor : public QObject {
    Q_OBJECT
private slots:
    void firstWayThatAnswersHolds_data()
    {
        QTest::addColumn<int>("holds");        // index of the first way that holds, -1 none
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("service") << 0 << QStringList{"service hold"};
        QTest::newRow("portal") << 1 << QStringList{"service hold", "portal hold"};
        QTest::newRow("x11") << 2 << QStringList{"service hold", "portal hold", "x11 hold"};
        QTest::newRow("none") << -1 << QStringList{"service hold", "portal hold", "x11 hold"};
    }
    void firstWayThatAnswersHolds()
    {
        QFETCH(int, holds);
        QFETCH(QStringList, asked);
        QStringList log;
        std::initializer_list<ScriptedWay::Answer> answers[] = {
            {ScriptedWay::Holds, ScriptedWay::Holds, ScriptedWay::Holds},
            {ScriptedWay::Refuses, ScriptedWay::Holds, ScriptedWay::Holds},
            {ScriptedWay::Refuses, ScriptedWay::Refuses, ScriptedWay::Holds},
            {ScriptedWay::Refuses, ScriptedWay::Refuses, ScriptedWay::Refuses}};
        Ways ways(&log, answers[holds < 0 ? 3 : holds]);
        {
            IdleInhibitor inhibitor(std::move(ways.list), nullptr, 0);
            // The player says what it wants at every change, often the same.
            for (int i = 0; i < 3; ++i)
                inhibitor.SetWanted(true);
            QCOMPARE(log, asked);
            QCOMPARE(inhibitor.HoldingWay(), holds);
            log.clear();
            inhibitor.SetWanted(false);
            inhibitor.SetWanted(false);
            QCOMPARE(inhibitor.HoldingWay(), -1);
            if (holds >= 0)
                QCOMPARE(log, QStringList{QString(asked.last()).replace(" hold", " let go")});
            else
                QVERIFY(log.isEmpty());
            // Wanted anew, the ways are asked anew: a service may have come.
            log.clear();
            inhibitor.SetWanted(true);
            QCOMPARE(log, asked);
            log.clear();
        }
        // Gone while holding: the hold is let go first.
        if (holds >= 0)
            QCOMPARE(log.first(), QString(asked.last()).replace(" hold", " let go"));
        QCOMPARE(log.filter(QRegularExpression(QStringLiteral(" gone$"))).size(), qsizetype(3));
    }

    void answersThatComeLater()
    {
        QStringList log;
        Ways ways(&log, {ScriptedWay::Later, ScriptedWay::Later});
        IdleInhibitor inhibitor(std::move(ways.list), nullptr, 0);
        ScriptedWay* service = ways.raw[0];
        ScriptedWay* portal = ways.raw[1];

        // Pause and play again while the service has not answered: one call.
        inhibitor.SetWanted(true);
        inhibitor.SetWanted(false);
        inhibitor.SetWanted(true);
        QCOMPARE(log, QStringList{"service hold"});
        service->answerNow(true);
        QCOMPARE(inhibitor.HoldingWay(), 0);

        // Paused before the answer: the hold that comes is let go at once.
        inhibitor.SetWanted(false);
        log.clear();
        inhibitor.SetWanted(true);
        inhibitor.SetWanted(false);
        service->answerNow(true);
        QCOMPARE(log, (QStringList{"service hold", "service let go"}));
        QCOMPARE(inhibitor.HoldingWay(), -1);

        // A refusal after the pause asks no further way.
        log.clear();
        inhibitor.SetWanted(true);
        inhibitor.SetWanted(false);
        service->answerNow(false);
        QCOMPARE(log, QStringList{"service hold"});

        // A refusal while still wanted goes on to the next way.
        log.clear();
        inhibitor.SetWanted(true);
        service->answerNow(false);
        QCOMPARE(log, (QStringList{"service hold", "portal hold"}));
        portal->answerNow(true);
        QCOMPARE(inhibitor.HoldingWay(), 1);
        inhibitor.SetWanted(false);
        QCOMPARE(log.last(), QStringLiteral("portal let go"));
    }

    void briefChangesKeepTheHold()
    {
        QStringList log;
        Ways ways(&log, {ScriptedWay::Holds});
        {
            IdleInhibitor inhibitor(std::move(ways.list), nullptr, 100);
            // The player passes through another state between two movies.
            inhibitor.SetWanted(true);
            inhibitor.SetWanted(false);
            inhibitor.SetWanted(true);
            QTRY_COMPARE(log, QStringList{"service hold"});
            QVERIFY(holdsFor(200, [&] { return log == QStringList{"service hold"}; }));
            // A pause lets go once it lasts.
            inhibitor.SetWanted(false);
            QCOMPARE(log.size(), 1);
            QTRY_COMPARE(log, (QStringList{"service hold", "service let go"}));
            // Gone while a pause is new: let go at once.
            inhibitor.SetWanted(true);
            inhibitor.SetWanted(false);
            log.clear();
        }
        QCOMPARE(log, (QStringList{"service let go", "service gone"}));
    }

    void withoutBusNothingHolds()
    {
        // The test runs with no session bus: both bus ways refuse at once.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        std::vector<std::unique_ptr<IdleHoldWay>> ways;
        ways.push_back(ScreenSaverServiceHold());
        ways.push_back(PortalIdleHold());
        IdleInhibitor inhibitor(std::move(ways), nullptr, 0);
        inhibitor.SetWanted(true);
        QCOMPARE(inhibitor.HoldingWay(), -1);
        inhibitor.SetWanted(false);
        // Off X11 there is no X screensaver to suspend.
        QVERIFY(!X11ScreenSaverHold());
    }
};

QTEST_MAIN(TestIdleInhibitor)
#include "test_idleinhibitor.moc"
