#include "shell/viewer_catalog.h"

#include "shell/navigator.h"

#include <QFileInfo>
#include <map>

namespace shell {
namespace {

std::map<core::DocumentKind, ViewerCatalog::Viewer> &viewers()
{
    static std::map<core::DocumentKind, ViewerCatalog::Viewer> table;
    return table;
}

} // namespace

void ViewerCatalog::registerViewer(core::DocumentKind kind, Viewer viewer) { viewers()[kind] = std::move(viewer); }

void ViewerCatalog::unregisterViewer(core::DocumentKind kind) { viewers().erase(kind); }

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
    const QFileInfo info(path);
    const std::optional<core::DocumentKind> kind = core::documentKindForPath(path.toStdString());
    const Viewer *viewer = kind ? find(*kind) : nullptr;
    if (!info.exists() || !info.isFile()) {
        stack->popToFirst();
        Navigator::showError(missingFileMessage(path));
        return;
    }
    if (!viewer) {
        stack->popToFirst();
        Navigator::showError(unsupportedFileMessage(path));
        return;
    }
    const QString absolute = info.absoluteFilePath();
    // A viewer of that kind already on top takes the file; otherwise it opens over home.
    if (Screen *top = stack->top(); !top || top->routeName() != viewer->routeName) {
        stack->popToFirst();
        stack->push(viewer->routeName, viewer->make);
    }
    if (Screen *top = stack->top(); top && top->routeName() == viewer->routeName)
        top->openFile(absolute);
}

} // namespace shell
