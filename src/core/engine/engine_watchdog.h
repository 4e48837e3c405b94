#pragma once
// Decides when the engine process has let the app down, and whose fault that is.
//
// The engine announces each unit of work before it starts it and says when it ends; long units
// report progress. A unit without progress for `stallMs` while the engine is otherwise heard
// from (it beats every kHeartbeatMs) has stalled: that unit's owner is charged. An engine not
// heard from at all for `silenceMs`, or not connected within `startMs`, is unresponsive: the
// process is stuck or stopped as a whole, which is no unit's fault. Times are milliseconds on
// any steady clock the caller keeps.
#include "core/engine/engine_messages.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace core::engine {

struct WatchLimits {
    std::int64_t stallMs = 5000;
    std::int64_t silenceMs = 4 * kHeartbeatMs;
    std::int64_t startMs = 10000;
};

enum class EngineHealth { Starting, Answering, Stalled, Unresponsive };

struct WatchVerdict {
    EngineHealth health = EngineHealth::Starting;
    WorkUnit unit; // the stalled unit
};

class EngineWatchdog
{
public:
    explicit EngineWatchdog(WatchLimits limits = {}) : m_limits(limits) {}

    void setLimits(WatchLimits limits) { m_limits = limits; }
    [[nodiscard]] const WatchLimits &limits() const { return m_limits; }

    // A new engine process was started: nothing of the old one counts any more.
    void engineStarted(std::int64_t now);
    // Anything at all arrived from the engine (the first arrival means it is up).
    void heard(std::int64_t now);
    void workStarted(const WorkUnit &unit, std::int64_t now);
    void workProgressed(const WorkUnit &unit, std::int64_t now);
    void workEnded(const WorkUnit &unit);

    [[nodiscard]] WatchVerdict check(std::int64_t now) const;
    // When check() may first give another verdict; nothing while no engine runs.
    [[nodiscard]] std::optional<std::int64_t> nextCheck(std::int64_t now) const;
    // The units under way, oldest first: what an engine that ended was doing.
    [[nodiscard]] std::vector<WorkUnit> unitsInProgress() const;
    [[nodiscard]] bool isConnected() const { return m_connected; }
    void engineStopped()
    {
        m_running = false;
        m_units.clear();
    }

private:
    struct Running {
        WorkUnit unit;
        std::int64_t lastMove = 0;
    };
    WatchLimits m_limits;
    bool m_running = false;
    bool m_connected = false;
    std::int64_t m_startedAt = 0;
    std::int64_t m_lastHeard = 0;
    std::vector<Running> m_units; // few at a time: one per document thread and picture
};

} // namespace core::engine
