#include "view/doc/doc_viewer/new_excel.h"

#include "core/table/grid_table_source.h"
#include "shell/navigator.h"
#include "view/doc/doc_viewer/excel_viewer_controller.h"
#include "view/doc/table/sheet_tabs.h"
#include "view/doc/table/table_body.h"
#include "view/doc/table/table_view.h"

#include <utility>
#include "view/doc/table/zoom_buttons.h"

UpdatedExelFileViewerScreen::UpdatedExelFileViewerScreen(QWidget *parent)
    : TableViewerScreen(shell::frames::excel(), parent), m_controller(shell::Navigator::putController(new ExcelViewerController1, this))
{
    build();
}

void UpdatedExelFileViewerScreen::build()
{
    m_tabs = new SheetTabs;
    buildTableParts(m_controller->transformation(), m_tabs);
    connect(m_tabs, &SheetTabs::chosen, this, [this](const QString &name) {
        m_keepTabFocus = m_tabs->hasKeyboardFocus();
        m_controller->selectSheet(name);
    });
    // A new table takes the focus; while the keyboard moves along the tabs, they keep it.
    connect(tableBody()->tableView(), &TableView::ready, this, [this] {
        if (std::exchange(m_keepTabFocus, false) && m_tabs->isVisible())
            m_tabs->focusSelected();
    });
    for (auto signal : {&ExcelViewerController1::sheetNamesChanged, &ExcelViewerController1::selectedSheetChanged})
        connect(m_controller, signal, this, &UpdatedExelFileViewerScreen::refreshTabs);
    connect(m_controller, &ExcelViewerController1::fileNameChanged, this, &UpdatedExelFileViewerScreen::refreshTitle);
    connect(m_controller, &ExcelViewerController1::rowsChanged, this, &UpdatedExelFileViewerScreen::refreshZoomButtons);
    for (auto signal : {&ExcelViewerController1::isLoadingChanged, &ExcelViewerController1::isSheetLoadingChanged,
                        &ExcelViewerController1::rowsChanged})
        connect(m_controller, signal, this, &UpdatedExelFileViewerScreen::refreshBody);
    refreshTitle();
    refreshZoomButtons();
    refreshBody();
    refreshTabs();
}

void UpdatedExelFileViewerScreen::pickFile() { m_controller->pickAndReadExcel(); }

void UpdatedExelFileViewerScreen::openFile(const QString &path)
{
    m_controller->cleanData();
    m_controller->readExcel(path);
}

void UpdatedExelFileViewerScreen::refreshTitle() { frame()->setCurrentFile(m_controller->fileName()); }

void UpdatedExelFileViewerScreen::refreshZoomButtons() { zoomButtons()->setVisible(m_controller->rowCount() > 0); }

void UpdatedExelFileViewerScreen::refreshBody()
{
    if (m_controller->isLoading() || m_controller->isSheetLoading()) {
        tableBody()->showSpinner();
    } else if (m_controller->rowCount() > 0) {
        const auto &rows = m_controller->rows();
        showTableOf(rows.get(), [&rows] { return std::make_shared<core::GridTableSource>(rows); });
    } else {
        tableBody()->showNothing();
    }
}

void UpdatedExelFileViewerScreen::refreshTabs()
{
    m_tabs->setSheets(m_controller->sheetNames());
    m_tabs->setSelected(m_controller->selectedSheet());
    // New tabs join the focus chain at its end; Tab reaches them before the table.
    if (const QList<SheetTab *> tabs = m_tabs->tabs(); !tabs.isEmpty())
        QWidget::setTabOrder(tabs.back(), tableBody()->tableView());
}
