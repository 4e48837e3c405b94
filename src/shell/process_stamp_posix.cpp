#include "shell/process_stamp.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace shell {
namespace {

bool isProcessAlive(qint64 pid)
{
    // Signal 0 only checks; a process of another user still counts as running.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Without a readable process table (no /proc) only the id is known.
bool hasProcessTable() { return QFile::exists(QStringLiteral("/proc/self/stat")); }

} // namespace

std::optional<std::uint64_t> processStartTicks(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    if (!hasProcessTable())
        return isProcessAlive(pid) ? std::optional<std::uint64_t>(0) : std::nullopt;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.read(4096);
    return core::startTicksFromStat(std::string_view(text.constData(), size_t(text.size())));
}

core::RunStamp currentRunStamp()
{
    const qint64 pid = QCoreApplication::applicationPid();
    return {pid, processStartTicks(pid).value_or(0)};
}

} // namespace shell
