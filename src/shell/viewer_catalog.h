#pragma once
// Which screen shows each kind of document, and opening a file from outside the
// dialogs (command line, drop) in the viewer of its content type, over the home screen.
#include "core/files/file_kinds.h"
#include "shell/navigation_stack.h"

#include <QString>
#include <functional>

namespace shell {

class ViewerCatalog
{
public:
    struct Viewer {
        QString routeName;
        NavigationStack::Factory make;
    };

    // Each viewer registers itself once at start-up; a kind without a viewer opens nothing.
    static void registerViewer(core::DocumentKind kind, Viewer viewer);
    static void unregisterViewer(core::DocumentKind kind);
    [[nodiscard]] static const Viewer *find(core::DocumentKind kind);

    // Pushes the kind's viewer; false when it has none or the push was ignored.
    static bool push(core::DocumentKind kind, NavigationStack::Completion done = {});

    // Opens `path` in the viewer that shows its content type, as that type, soon after the
    // call: the file is looked at on a worker. A missing file or a type without a viewer
    // shows a titled message bar instead. A newer call replaces one still being looked at.
    static void openFile(const QString &path);

    [[nodiscard]] static QString missingFileMessage(const QString &path);
    [[nodiscard]] static QString unsupportedFileMessage(const QString &path);
};

} // namespace shell
