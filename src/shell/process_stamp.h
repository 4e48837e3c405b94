#pragma once
// Who runs under a process id, for telling a run folder of an ended run from a live one's.
// Reads the system's process table: blocking, small; any thread.
#include "core/files/run_stamp.h"

#include <QtGlobal>
#include <optional>

namespace shell {

// The start time of the process with this id, 0 where the system does not tell it, or
// nothing when no process has the id.
[[nodiscard]] std::optional<std::uint64_t> processStartTicks(qint64 pid);
[[nodiscard]] core::RunStamp currentRunStamp();

} // namespace shell
