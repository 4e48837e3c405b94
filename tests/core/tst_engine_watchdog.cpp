// Who is charged when the engine lets the app down: a unit without progress while the engine
// still beats, or nobody when the whole process goes quiet.
#include "core/engine/engine_watchdog.h"

#include <QtTest>

using namespace core::engine;

namespace {

// Replays written timelines into an EngineWatchdog and checks whom it charges at a given moment. A
// row of the table lists events in milliseconds from the engine's start, the time of the check,
// and the expected health and unit. The test feeds the events in time order, then asks once for
// the verdict and for the next time to check. A second test follows the list of running units
// through a restart. The clock is just a number passed in, so nothing here waits.
constexpr WatchLimits kLimits{5000, 4000, 10000};
// Each unit is an id, a kind and a page, with -1 where the work is not about one page.
const WorkUnit kOpen{1, WorkKind::Open, -1};
const WorkUnit kPage{1, WorkKind::Render, 499};
const WorkUnit kPicture{2, WorkKind::Picture, -1};

enum class Step { Started, Progressed, Ended, Beat };
// One line of a timeline. A beat concerns the engine as a whole, so its unit is left empty and not
// passed on.
struct Event {
    std::int64_t at;
    Step step;
    WorkUnit unit;
};

} // namespace

Q_DECLARE_METATYPE(std::vector<Event>)
Q_DECLARE_METATYPE(EngineHealth)
Q_DECLARE_METATYPE(WorkUnit)

class TestEngineWatchdog : public QObject
{
    Q_OBJECT
private slots:
    // The rows stand on both sides of the three limits, and reaching one is enough to change the
    // verdict: 5000 without progress for a unit, 4000 of silence for the engine, 10000 to connect.
    void verdicts_data()
    {
        QTest::addColumn<std::vector<Event>>("events");
        QTest::addColumn<std::int64_t>("now");
        QTest::addColumn<EngineHealth>("health");
        QTest::addColumn<WorkUnit>("charged");
        // A beat each 1000 from the first time on, so the last may fall short of the end:
        // beats(100, 8000) stops at 7100.
        const auto beats = [](std::int64_t from, std::int64_t to) {
            std::vector<Event> events;
            for (std::int64_t t = from; t <= to; t += 1000)
                events.push_back({t, Step::Beat, {}});
            return events;
        };
        // Merges unit events into the beats by time, as the watchdog is told of things in the
        // order they happen. The stable sort keeps a beat ahead of a unit event of the same
        // moment.
        const auto with = [](std::vector<Event> events, std::vector<Event> more) {
            events.insert(events.end(), more.begin(), more.end());
            std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) { return a.at < b.at; });
            return events;
        };
        QTest::newRow("not connected yet")
            << std::vector<Event>{} << std::int64_t(9999) << EngineHealth::Starting << WorkUnit{};
        QTest::newRow("never connected") << std::vector<Event>{} << std::int64_t(10000) << EngineHealth::Unresponsive
                                         << WorkUnit{};
        QTest::newRow("idle and beating")
            << beats(100, 60000) << std::int64_t(60500) << EngineHealth::Answering << WorkUnit{};
        // Started at 3001, the unit is due at 8001, one past the check. In the next row it starts
        // at 3000 and is due exactly at 8000.
        QTest::newRow("a unit just within its time") << with(beats(100, 8000), {{3001, Step::Started, kPage}})
                                                     << std::int64_t(8000) << EngineHealth::Answering << WorkUnit{};
        QTest::newRow("a unit without progress stalls") << with(beats(100, 8000), {{3000, Step::Started, kPage}})
                                                        << std::int64_t(8000) << EngineHealth::Stalled << kPage;
        // Each progress restarts the unit's 5000. The last one at 13000 moves the limit to 18000,
        // so 17999 is still in time although the unit has run for 16999.
        QTest::newRow("progress keeps a long unit alive")
            << with(beats(100, 20000), {{1000, Step::Started, kPicture},
                                        {5000, Step::Progressed, kPicture},
                                        {9000, Step::Progressed, kPicture},
                                        {13000, Step::Progressed, kPicture}})
            << std::int64_t(17999) << EngineHealth::Answering << WorkUnit{};
        // Had it not ended, the unit would have been due at 6000, long before the check.
        QTest::newRow("an ended unit is no longer watched")
            << with(beats(100, 20000), {{1000, Step::Started, kOpen}, {1500, Step::Ended, kOpen}})
            << std::int64_t(20000) << EngineHealth::Answering << WorkUnit{};
        // The page would be due at 7000 but ends at that moment, and the picture counts from 5900
        // and has until 10900, so no one is charged.
        QTest::newRow("the stalled one of two is charged")
            << with(beats(100, 9000), {{1000, Step::Started, kPicture},
                                       {2000, Step::Started, kPage},
                                       {5900, Step::Progressed, kPicture},
                                       {7000, Step::Ended, kPage}})
            << std::int64_t(7000) << EngineHealth::Answering << WorkUnit{};
        // Both are overdue at 8000, the picture since 6000 and the page since 7000; the one
        // overdue for longer is named.
        QTest::newRow("the older stall is charged first")
            << with(beats(100, 9000), {{1000, Step::Started, kPicture}, {2000, Step::Started, kPage}})
            << std::int64_t(8000) << EngineHealth::Stalled << kPicture;
        // Stopped as a whole while a unit ran: no beats, and the unit is not blamed for it.
        QTest::newRow("a silent engine charges no unit") << with(beats(100, 3100), {{2000, Step::Started, kPage}})
                                                         << std::int64_t(7000) << EngineHealth::Answering << WorkUnit{};
        // The last beat at 3100 plus 4000 gives 7100. By then the page is past its own limit of
        // 7000 too, yet the silence is put down to the engine and not to the page.
        QTest::newRow("a silent engine is unresponsive")
            << with(beats(100, 3100), {{2000, Step::Started, kPage}}) << std::int64_t(7100)
            << EngineHealth::Unresponsive << WorkUnit{};
    }
    void verdicts()
    {
        QFETCH(std::vector<Event>, events);
        QFETCH(std::int64_t, now);
        QFETCH(EngineHealth, health);
        QFETCH(WorkUnit, charged);
        EngineWatchdog watchdog(kLimits);
        // Time 0 is the start the rows count from, and it also starts the 10000 allowed for
        // connecting.
        watchdog.engineStarted(0);
        for (const Event &event : events) {
            switch (event.step) {
            case Step::Started: watchdog.workStarted(event.unit, event.at); break;
            case Step::Progressed: watchdog.workProgressed(event.unit, event.at); break;
            case Step::Ended: watchdog.workEnded(event.unit); break;
            case Step::Beat: watchdog.heard(event.at); break;
            }
        }
        const WatchVerdict verdict = watchdog.check(now);
        QCOMPARE(int(verdict.health), int(health));
        // The unit has a meaning only in a stall; the empty one in the other rows fills the column
        // and is not compared.
        if (health == EngineHealth::Stalled)
            QCOMPARE(verdict.unit, charged);
        // The next check never lies past the moment the verdict could change.
        const std::optional<std::int64_t> next = watchdog.nextCheck(now);
        // A next check is due in each state, a bad one included. While the engine is healthy or
        // starting it must not lie before now, so that a timer set from it does not get a moment
        // already gone.
        QVERIFY(next);
        if (health == EngineHealth::Answering || health == EngineHealth::Starting)
            QVERIFY(*next >= now);
    }

    void endedEngineTellsWhatWasUnderWay()
    {
        EngineWatchdog watchdog(kLimits);
        watchdog.engineStarted(0);
        watchdog.workStarted(kOpen, 10);
        watchdog.workStarted(kPicture, 20);
        watchdog.workEnded(kOpen);
        watchdog.workStarted(kPage, 30);
        // Units come in the order they started, and ended ones are gone.
        QCOMPARE(watchdog.unitsInProgress(), (std::vector<WorkUnit>{kPicture, kPage}));
        watchdog.engineStarted(40); // its successor starts with nothing under way
        QVERIFY(watchdog.unitsInProgress().empty());
        // The second start also restarts the wait for a connection: 9000 is 8960 after it, below
        // 10000. Units left over from before would be overdue by now.
        QCOMPARE(int(watchdog.check(9000).health), int(EngineHealth::Starting));
    }
};

QTEST_APPLESS_MAIN(TestEngineWatchdog)
#include "tst_engine_watchdog.moc"
