#include "shell/folder_neighbours.h"

#include "core/files/file_kinds.h"
#include "core/files/natural_order.h"
#include "shell/core_text.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace shell {
namespace {

// Worker side: the folder's files with an accepted extension, sorted. Hidden files stay out,
// as in a file manager.
FolderNeighbours::Names readFolder(const QString &folder, const QStringList &extensions)
{
    const Utf8List accepted(extensions);
    std::vector<std::string> names;
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        it.next();
        std::string name = it.fileName().toStdString();
        if (core::passesExtensionTest(name, accepted.views()))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), core::naturalLess);
    return std::make_shared<const std::vector<std::string>>(std::move(names));
}

} // namespace

FolderNeighbours::FolderNeighbours(QStringList extensions, QObject *parent)
    : QObject(parent), m_extensions(std::move(extensions)), m_watcher(new QFileSystemWatcher(this)),
      m_settle(new QTimer(this))
{
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    // A burst of changes (a copy of many files) is read once, after it settles.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_settle, qOverload<>(&QTimer::start));
    connect(m_settle, &QTimer::timeout, this, &FolderNeighbours::read);
}

void FolderNeighbours::follow(const QString &path)
{
    // With no file the folder read stays: a viewer that empties itself before its pick
    // comes back to the same folder straight after.
    const QFileInfo info(path);
    m_name = path.isEmpty() ? QString() : info.fileName();
    const QString folder = path.isEmpty() ? m_folder : info.absolutePath();
    if (folder == m_folder) {
        place();
        return;
    }
    if (!m_folder.isEmpty())
        m_watcher->removePath(m_folder);
    m_folder = folder;
    m_names.reset();
    m_settle->stop();
    m_watcher->addPath(m_folder);
    read();
}

void FolderNeighbours::read()
{
    const int run = ++m_reads;
    if (!m_names)
        m_listing = Listing::Reading;
    place();
    auto *watcher = new QFutureWatcher<Names>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, run] {
        watcher->deleteLater();
        if (run == m_reads)
            apply(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(readFolder, m_folder, m_extensions));
}

void FolderNeighbours::apply(Names names)
{
    m_names = std::move(names);
    m_listing = Listing::Read;
    place();
}

void FolderNeighbours::place()
{
    QString previous, next;
    bool has = false;
    if (m_names && !m_name.isEmpty()) {
        const std::vector<std::string> &names = *m_names;
        const std::string name = m_name.toStdString();
        // A shown file gone from the folder still sits between the same two neighbours.
        const auto at = std::lower_bound(names.begin(), names.end(), name, core::naturalLess);
        const bool listed = at != names.end() && *at == name;
        const auto after = listed ? at + 1 : at;
        const QDir dir(m_folder);
        if (at != names.begin())
            previous = dir.filePath(fromCore(*(at - 1)));
        if (after != names.end())
            next = dir.filePath(fromCore(*after));
        has = names.size() > (listed ? 1u : 0u);
    }
    if (previous == m_previous && next == m_next && has == m_hasNeighbours && m_listing == m_publishedListing)
        return;
    m_publishedListing = m_listing;
    m_previous = previous;
    m_next = next;
    m_hasNeighbours = has;
    emit changed();
}

} // namespace shell
