#include "view/doc/doc_viewer/new_excel.h"

#include "core/table/grid_table_source.h"
#include "shell/navigator.h"
#include "view/doc/doc_viewer/excel_viewer_controller.h"
#include "view/doc/table/table_body.h"
#include "view/doc/table/zoom_buttons.h"

UpdatedExelFileViewerScreen::UpdatedExelFileViewerScreen(QWidget *parent)
    : TableViewerScreen(shell::frames::excel(), parent), m_controller(shell::Navigator::putController(new ExcelViewerController1, this))
{
    build();
}

void UpdatedExelFileViewerScreen::build()
{
    buildTableParts(m_controller->transformation());
    connect(m_controller, &ExcelViewerController1::fileNameChanged, this, &UpdatedExelFileViewerScreen::refreshTitle);
    connect(m_controller, &ExcelViewerController1::rowsChanged, this, &UpdatedExelFileViewerScreen::refreshZoomButtons);
    for (auto signal : {&ExcelViewerController1::isLoadingChanged, &ExcelViewerController1::isSheetLoadingChanged,
                        &ExcelViewerController1::rowsChanged})
        connect(m_controller, signal, this, &UpdatedExelFileViewerScreen::refreshBody);
    refreshTitle();
    refreshZoomButtons();
    refreshBody();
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
