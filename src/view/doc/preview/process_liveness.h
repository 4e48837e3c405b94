#pragma once
// Whether another process still runs, for telling a folder of a finished run from a live one.
#include <QtGlobal>

[[nodiscard]] bool isProcessAlive(qint64 processId);
