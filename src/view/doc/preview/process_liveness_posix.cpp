#include "view/doc/preview/process_liveness.h"

#include <cerrno>
#include <csignal>
#include <sys/types.h>

bool isProcessAlive(qint64 processId)
{
    if (processId <= 0)
        return false;
    // Signal 0 only checks; a process of another user still counts as running.
    return ::kill(pid_t(processId), 0) == 0 || errno == EPERM;
}
