/*
 * Puts the zoom buttons and a table body into the screen's frame, both working on one
 * transformation, and later hands tables to that body. buildTableParts must run before
 * showTableOf, which uses the body without checking that it exists.
 */
#include "view/doc/table/table_viewer_screen.h"

#include "view/doc/table/table_body.h"
#include "view/doc/table/zoom_buttons.h"

#include <QVBoxLayout>

void TableViewerScreen::buildTableParts(TableTransformation *transformation, QWidget *aboveBody)
{
    m_zoom = new ZoomButtons(transformation);
    frame()->addTrailingControl(m_zoom);
    m_body = new TableBody(transformation);
    if (!aboveBody) {
        frame()->setBody(m_body);
        return;
    }
    // A hidden row above takes no room: the body then lies exactly where it would alone.
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(aboveBody);
    layout->addWidget(m_body, 1);
    frame()->setBody(column);
}

void TableViewerScreen::showTableOf(const void *data,
                                    const std::function<std::shared_ptr<const core::TableSource>()> &makeSource)
{
    // Data counts as new by its address alone. A first call with null equals the initial value, so
    // makeSource is not run and the body gets an empty source.
    if (data != m_shownData) {
        m_shownData = data;
        m_source = makeSource();
    }
    m_body->showTable(m_source);
}
