#pragma once
// A folder for files that must live only as long as this run: named after the run
// ("<prefix><pid>-<start time>-XXXXXX" in `base`) and removed, with everything in it, when this
// object goes. A run that ends without that (killed, crashed) leaves its folder for the next run's
// sweep, which removes it by the name alone and never touches a live run's folder.
#include <QString>
#include <QTemporaryDir>

namespace shell {

class RunFolder
{
public:
    RunFolder(const QString &base, const QString &prefix);
    RunFolder(const RunFolder &) = delete;
    RunFolder &operator=(const RunFolder &) = delete;

    [[nodiscard]] bool isValid() const { return m_dir.isValid(); }
    [[nodiscard]] QString path() const { return m_dir.path(); }
    [[nodiscard]] QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Removes the folders in `base` named with `prefix` whose run has ended; returns how many.
    // Blocking file work that grows with the folders there: run it on a worker.
    static int sweepLeftovers(const QString &base, const QString &prefix);

private:
    QTemporaryDir m_dir;
};

} // namespace shell
