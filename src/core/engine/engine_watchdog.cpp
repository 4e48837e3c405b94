/*
 * Turns the times at which the engine was heard from, and at which its units last moved, into a
 * verdict on its health. No clock is read here: the caller passes in each time. engineStarted()
 * resets the state, the reports that follow refresh the shared last-heard time and the unit list,
 * and check() and nextCheck() only read them.
 */
#include "core/engine/engine_watchdog.h"

#include <algorithm>

namespace core::engine {

namespace {

// Units judged stalled only while the engine still beats: a quieter engine is waited on until
// it counts as unresponsive, so a process stopped as a whole charges no unit.
constexpr std::int64_t kBeatSlackMs = 2 * kHeartbeatMs;

} // namespace

void EngineWatchdog::engineStarted(std::int64_t now)
{
    m_running = true;
    m_connected = false;
    m_startedAt = now;
    m_lastHeard = now;
    m_units.clear();
}

void EngineWatchdog::heard(std::int64_t now)
{
    m_connected = true;
    // A report stamped earlier than the latest one cannot move the last sign of life back.
    m_lastHeard = std::max(m_lastHeard, now);
}

void EngineWatchdog::workStarted(const WorkUnit &unit, std::int64_t now)
{
    heard(now);
    // Dropping an earlier entry first means a unit announced twice is listed once, with a fresh
    // stall clock, and moves to the end, which keeps the list in order of start.
    workEnded(unit);
    m_units.push_back({unit, now});
}

void EngineWatchdog::workProgressed(const WorkUnit &unit, std::int64_t now)
{
    heard(now);
    // Progress for a unit that is not listed counts only as a sign of life.
    for (Running &running : m_units)
        if (running.unit == unit)
            running.lastMove = now;
}

void EngineWatchdog::workEnded(const WorkUnit &unit)
{
    std::erase_if(m_units, [&](const Running &running) { return running.unit == unit; });
}

WatchVerdict EngineWatchdog::check(std::int64_t now) const
{
    if (!m_running)
        return {EngineHealth::Starting, {}};
    if (!m_connected)
        return {now - m_startedAt >= m_limits.startMs ? EngineHealth::Unresponsive : EngineHealth::Starting, {}};
    if (now - m_lastHeard >= m_limits.silenceMs)
        return {EngineHealth::Unresponsive, {}};
    // With the default limits silence is four beats and the slack two, so three beats after the
    // last arrival an overdue unit still yields Answering, and after four the engine is
    // Unresponsive.
    if (now - m_lastHeard < kBeatSlackMs) {
        const auto oldest = std::min_element(
            m_units.begin(), m_units.end(), [](const Running &a, const Running &b) { return a.lastMove < b.lastMove; });
        if (oldest != m_units.end() && now - oldest->lastMove >= m_limits.stallMs)
            return {EngineHealth::Stalled, oldest->unit};
    }
    return {EngineHealth::Answering, {}};
}

std::optional<std::int64_t> EngineWatchdog::nextCheck(std::int64_t now) const
{
    if (!m_running)
        return std::nullopt;
    if (!m_connected)
        return m_startedAt + m_limits.startMs;
    std::int64_t next = m_lastHeard + m_limits.silenceMs;
    for (const Running &running : m_units) {
        // A stall already due waits for the next beat, which arrives with a new check.
        const std::int64_t due = running.lastMove + m_limits.stallMs;
        // A unit due exactly now belongs to the other branch, matching the >= in check().
        if (due > now)
            next = std::min(next, due);
        else if (now - m_lastHeard < kBeatSlackMs)
            next = std::min(next, now);
    }
    return next;
}

std::vector<WorkUnit> EngineWatchdog::unitsInProgress() const
{
    std::vector<WorkUnit> units;
    units.reserve(m_units.size());
    for (const Running &running : m_units)
        units.push_back(running.unit);
    return units;
}

} // namespace core::engine
