/*
 * Maps each document kind to the screen that shows it, and turns a path into an open screen.
 * openFile hands the path to a worker that only examines it; the result returns to the stack's
 * thread, where a missing or unsupported file ends in an error message over the first screen and a
 * routed one goes to its viewer. The viewer table and the request counter are process-wide and
 * unlocked, so use them from the interface thread alone.
 */
#include "shell/viewer_catalog.h"

#include "shell/content_router.h"
#include "shell/navigator.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <map>

namespace shell {
namespace {

// Built on the first call, so a viewer may register during another file's static initialisation
// without depending on the order of the two.
std::map<core::DocumentKind, ViewerCatalog::Viewer> &viewers()
{
    static std::map<core::DocumentKind, ViewerCatalog::Viewer> table;
    return table;
}

int &newestRequest()
{
    static int count = 0;
    return count;
}

// What the worker found out about a path.
struct Examined {
    enum class Status { Missing, Unsupported, Routed };
    Status status = Status::Missing;
    QString absolutePath;
    core::ContentRoute route; // Routed only
};

// Runs on the worker, so it returns plain values and touches no widget. A directory counts as
// missing, because isFile() is false for it.
Examined examine(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return {};
    const std::optional<core::ContentRoute> route = routeForFile(path);
    if (!route)
        return {Examined::Status::Unsupported, {}, {}};
    return {Examined::Status::Routed, info.absoluteFilePath(), *route};
}

void openExamined(NavigationStack *stack, const QString &path, const Examined &examined)
{
    if (examined.status == Examined::Status::Missing) {
        stack->popToFirst();
        Navigator::showError(ViewerCatalog::missingFileMessage(path));
        return;
    }
    // A routed file whose kind has no registered viewer ends like an unsupported one.
    const ViewerCatalog::Viewer *viewer =
        examined.status == Examined::Status::Routed ? ViewerCatalog::find(examined.route.kind) : nullptr;
    if (!viewer) {
        stack->popToFirst();
        Navigator::showError(ViewerCatalog::unsupportedFileMessage(path));
        return;
    }
    // A viewer of that kind already on top takes the file; otherwise it opens over home.
    if (Screen *top = stack->top(); !top || top->routeName() != viewer->routeName) {
        stack->popToFirst();
        stack->push(viewer->routeName, viewer->make);
    }
    // The top is read again because the push may have been ignored; the file must not reach a
    // screen of another kind.
    if (Screen *top = stack->top(); top && top->routeName() == viewer->routeName)
        top->openFileAs(examined.absolutePath, examined.route);
}

} // namespace

void ViewerCatalog::registerViewer(core::DocumentKind kind, Viewer viewer) { viewers()[kind] = std::move(viewer); }

void ViewerCatalog::unregisterViewer(core::DocumentKind kind) { viewers().erase(kind); }

// The pointer leads into the table: registering other kinds leaves it valid, unregistering this
// one does not.
const ViewerCatalog::Viewer *ViewerCatalog::find(core::DocumentKind kind)
{
    auto it = viewers().find(kind);
    return it == viewers().end() ? nullptr : &it->second;
}

bool ViewerCatalog::push(core::DocumentKind kind, NavigationStack::Completion done)
{
    const Viewer *viewer = find(kind);
    NavigationStack *stack = Navigator::stack();
    if (!viewer || !stack)
        return false;
    return stack->push(viewer->routeName, viewer->make, std::move(done));
}

QString ViewerCatalog::missingFileMessage(const QString &path)
{
    return QStringLiteral("The file \"%1\" does not exist or is not a file.").arg(path);
}

QString ViewerCatalog::unsupportedFileMessage(const QString &path)
{
    return QStringLiteral("Pellory cannot show \"%1\": this kind of file is not supported.")
        .arg(QFileInfo(path).fileName());
}

void ViewerCatalog::openFile(const QString &path)
{
    NavigationStack *stack = Navigator::stack();
    if (!stack)
        return;
    // The file is looked at off the interface thread (a slow disk must not hold the window);
    // only the newest request opens, and none once the stack is gone.
    const int request = ++newestRequest();
    auto *watcher = new QFutureWatcher<Examined>(stack);
    QObject::connect(watcher, &QFutureWatcherBase::finished, stack, [stack, watcher, request, path] {
        watcher->deleteLater();
        // Calls 1 and 2 in quick succession leave the counter at 2, so the result of 1 is dropped
        // whichever finishes first.
        if (request == newestRequest())
            openExamined(stack, path, watcher->result());
    });
    // Set after the connection is made, so that a run which ends at once is still reported.
    watcher->setFuture(QtConcurrent::run(examine, path));
}

} // namespace shell
