#pragma once
// Folders that live only as long as one run of the app carry that run's process id and the
// process's start time in their names, so a later run can tell a folder whose run has ended
// (even when its id has since gone to another process) from one still in use. Pure; any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

struct RunStamp {
    std::int64_t pid = 0;
    // Clock ticks from boot to the process's start; 0 where the system does not tell.
    std::uint64_t startTicks = 0;
    bool operator==(const RunStamp &) const = default;
};

// "<prefix><pid>-<startTicks>-": the start of a run folder's name; a unique tail follows.
[[nodiscard]] std::string runFolderStem(std::string_view prefix, const RunStamp &stamp);
// The stamp in a name made from runFolderStem; a name of the older form "<prefix><pid>-<tail>"
// gives a start time of 0. Nothing for any other name.
[[nodiscard]] std::optional<RunStamp> parseRunFolderName(std::string_view prefix, std::string_view name);
// The start time in the text of /proc/PID/stat (its 22nd field), or nothing when it is malformed.
[[nodiscard]] std::optional<std::uint64_t> startTicksFromStat(std::string_view stat);
// Whether a folder stamped `folder` was left by a run that has ended, given the start time of
// the process that now has its id (nothing when none has). A start time of 0 on either side
// leaves only the id to go by.
[[nodiscard]] bool isLeftover(const RunStamp &folder, std::optional<std::uint64_t> liveStartTicks);

} // namespace core
