#pragma once
// The files before and after the shown one in its folder: those with one of the viewer's
// extensions, in a file manager's order. The folder is read on a worker and read again
// when it changes; placing a file of the folder already read is a binary search.
// Lives on the interface thread and belongs to its parent.
#include <QObject>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace shell {

class FolderNeighbours : public QObject
{
    Q_OBJECT
public:
    enum class Listing { NoFile, Reading, Read };
    using Names = std::shared_ptr<const std::vector<std::string>>; // UTF-8, sorted

    // `extensions`: lower-case, without the dot.
    explicit FolderNeighbours(QStringList extensions, QObject *parent = nullptr);

    // The shown file's absolute path; empty when none is shown (nothing is then before or after it).
    void follow(const QString &path);

    [[nodiscard]] Listing listing() const { return m_listing; }
    // Full paths; empty at the folder's ends and while the folder is being read.
    [[nodiscard]] QString previous() const { return m_previous; }
    [[nodiscard]] QString next() const { return m_next; }
    // The folder holds another file of the viewer's kinds.
    [[nodiscard]] bool hasNeighbours() const { return m_hasNeighbours; }

    // Changes are gathered for this long before the folder is read again.
    static constexpr int kSettleMs = 150;

signals:
    // previous, next, hasNeighbours or listing changed.
    void changed();

private:
    void read();
    void apply(Names names);
    void place();

    QStringList m_extensions;
    QString m_folder;
    QString m_name;
    Names m_names;
    Listing m_listing = Listing::NoFile;
    Listing m_publishedListing = Listing::NoFile;
    QString m_previous;
    QString m_next;
    bool m_hasNeighbours = false;
    int m_reads = 0; // a newer read overtakes an older one still under way
    QFileSystemWatcher *m_watcher;
    QTimer *m_settle;
};

} // namespace shell
