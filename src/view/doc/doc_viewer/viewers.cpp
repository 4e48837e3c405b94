#include "view/doc/doc_viewer/viewers.h"

#include "shell/viewer_catalog.h"

void registerViewers()
{
    // One line per viewer: shell::ViewerCatalog::registerViewer(kind, {routeName, factory}).
}
