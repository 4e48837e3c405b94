/*
 * Names a temporary folder after the running process and lets a later run judge by that name
 * whether its owner has ended.
 */
#include "shell/run_folder.h"

#include "shell/process_stamp.h"

#include <QDir>

namespace shell {

// QTemporaryDir replaces the six X's with random characters, so two folders of one run do not
// collide.
RunFolder::RunFolder(const QString &base, const QString &prefix)
    : m_dir(QDir(base).filePath(QString::fromStdString(core::runFolderStem(prefix.toStdString(), currentRunStamp())) +
                                QStringLiteral("XXXXXX")))
{}

int RunFolder::sweepLeftovers(const QString &base, const QString &prefix)
{
    const QDir dir(base);
    const std::string prefixUtf8 = prefix.toStdString();
    int removed = 0;
    // Not through links: in a shared folder anyone may plant one under a matching name.
    const QDir::Filters filters = QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot | QDir::Hidden;
    for (const QString &name : dir.entryList({prefix + QLatin1Char('*')}, filters)) {
        const std::optional<core::RunStamp> stamp = core::parseRunFolderName(prefixUtf8, name.toStdString());
        // The start time guards against a reused process id. A folder that could not be removed
        // completely is not counted.
        if (stamp && core::isLeftover(*stamp, processStartTicks(stamp->pid)) &&
            QDir(dir.filePath(name)).removeRecursively())
            ++removed;
    }
    return removed;
}

} // namespace shell
