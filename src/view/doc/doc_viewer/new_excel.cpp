/*
 * Connects a row of sheet tabs and a table area to a controller that reads workbooks. A chosen tab
 * goes to the controller as an index; the sheet's rows, selection or error come back through
 * change signals, and the refresh methods redraw from the controller's current state. The one
 * piece of state kept here besides the widgets is a flag that carries keyboard focus across a
 * sheet change, from the click or key press until the new table is ready.
 */
#include "view/doc/doc_viewer/new_excel.h"

#include "core/table/grid_table_source.h"
#include "shell/navigator.h"
#include "view/doc/doc_viewer/excel_viewer_controller.h"
#include "view/doc/table/sheet_tabs.h"
#include "view/doc/table/table_body.h"
#include "view/doc/table/table_view.h"

#include "view/doc/table/zoom_buttons.h"

#include <utility>

UpdatedExelFileViewerScreen::UpdatedExelFileViewerScreen(QWidget *parent)
    : TableViewerScreen(shell::frames::excel(), parent), m_controller(shell::Navigator::putController(new ExcelViewerController1, this))
{
    build();
}

void UpdatedExelFileViewerScreen::build()
{
    m_tabs = new SheetTabs;
    buildTableParts(m_controller->transformation(), m_tabs);
    // Tab reaches the tabs before the table.
    QWidget::setTabOrder(m_tabs, tableBody()->tableView());
    // The focus is noted before the controller is called, since the sheet change can redraw the
    // body and move the focus away.
    connect(m_tabs, &SheetTabs::chosen, this, [this](int index) {
        m_keepTabFocus = m_tabs->hasKeyboardFocus();
        m_controller->selectSheetAt(index);
    });
    // A new table takes the focus; while the keyboard moves along the tabs, they keep it.
    connect(tableBody()->tableView(), &TableView::ready, this, [this] {
        // The exchange clears the flag as it reads it, so one tab choice affects one new table and
        // a later one keeps the focus.
        if (std::exchange(m_keepTabFocus, false) && m_tabs->isVisible())
            m_tabs->focusSelected();
    });
    connect(m_controller, &ExcelViewerController1::sheetNamesChanged, this, &UpdatedExelFileViewerScreen::refreshTabs);
    connect(m_controller, &ExcelViewerController1::selectedSheetChanged, this,
            [this] { m_tabs->setSelected(m_controller->selectedSheetIndex()); });
    connect(m_controller, &ExcelViewerController1::fileNameChanged, this, &UpdatedExelFileViewerScreen::refreshTitle);
    connect(m_controller, &ExcelViewerController1::rowsChanged, this, &UpdatedExelFileViewerScreen::refreshZoomButtons);
    for (auto signal : {&ExcelViewerController1::isLoadingChanged, &ExcelViewerController1::isSheetLoadingChanged,
                        &ExcelViewerController1::rowsChanged, &ExcelViewerController1::sheetErrorChanged})
        connect(m_controller, signal, this, &UpdatedExelFileViewerScreen::refreshBody);
    refreshTitle();
    refreshZoomButtons();
    refreshBody();
    refreshTabs();
}

void UpdatedExelFileViewerScreen::pickFile() { m_controller->pickAndReadExcel(); }

void UpdatedExelFileViewerScreen::openFile(const QString &path)
{
    // readExcel() does not promise to empty the viewer, as pickAndReadExcel() does, so the old
    // workbook is cleared here first.
    m_controller->cleanData();
    m_controller->readExcel(path);
}

void UpdatedExelFileViewerScreen::refreshTitle() { frame()->setCurrentFile(m_controller->fileName()); }

QString UpdatedExelFileViewerScreen::shownFilePath() const { return m_controller->filePath(); }

// Row 0 holds the headings, so a sheet with headings alone has a rowCount of 1 and still gets its
// zoom buttons and table.
void UpdatedExelFileViewerScreen::refreshZoomButtons() { zoomButtons()->setVisible(m_controller->rowCount() > 0); }

void UpdatedExelFileViewerScreen::refreshBody()
{
    if (m_controller->isLoading() || m_controller->isSheetLoading()) {
        tableBody()->showSpinner();
    } else if (m_controller->rowCount() > 0) {
        const auto &rows = m_controller->rows();
        showTableOf(rows.get(), [&rows] { return std::make_shared<core::GridTableSource>(rows); });
    } else if (!m_controller->sheetError().isEmpty()) {
        tableBody()->showError(m_controller->sheetError());
    } else {
        tableBody()->showNothing();
    }
}

void UpdatedExelFileViewerScreen::refreshTabs()
{
    // Names go in before the selection, because the index refers to a position in the new list; it
    // is -1 while no sheet is shown.
    m_tabs->setSheets(m_controller->sheetNames());
    m_tabs->setSelected(m_controller->selectedSheetIndex());
}
