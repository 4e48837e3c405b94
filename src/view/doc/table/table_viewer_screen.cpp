#include "view/doc/table/table_viewer_screen.h"

#include "view/doc/table/table_body.h"
#include "view/doc/table/zoom_buttons.h"

void TableViewerScreen::buildTableParts(TableTransformation *transformation)
{
    m_zoom = new ZoomButtons(transformation);
    frame()->addTrailingControl(m_zoom);
    m_body = new TableBody(transformation);
    frame()->setBody(m_body);
}

void TableViewerScreen::showTableOf(const void *data,
                                    const std::function<std::shared_ptr<const core::TableSource>()> &makeSource)
{
    if (data != m_shownData) {
        m_shownData = data;
        m_source = makeSource();
    }
    m_body->showTable(m_source);
}
