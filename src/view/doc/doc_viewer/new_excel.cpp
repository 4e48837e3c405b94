#include "view/doc/doc_viewer/new_excel.h"

#include "core/table/grid_table_source.h"
#include "shell/navigator.h"
#include "view/doc/doc_viewer/excel_viewer_controller.h"
#include "view/doc/table/table_body.h"
#include "view/doc/table/zoom_buttons.h"

UpdatedExelFileViewerScreen::UpdatedExelFileViewerScreen(QWidget *parent)
    : ViewerScreen(shell::frames::excel(), parent), m_controller(shell::Navigator::putController(new ExcelViewerController1, this))
{
    build();
}

void UpdatedExelFileViewerScreen::build()
{
    m_zoom = new ZoomButtons(m_controller->transformation());
    frame()->addTrailingControl(m_zoom);
    m_body = new TableBody(m_controller->transformation());
    frame()->setBody(m_body);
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

void UpdatedExelFileViewerScreen::refreshZoomButtons() { m_zoom->setVisible(m_controller->rowCount() > 0); }

void UpdatedExelFileViewerScreen::refreshBody()
{
    if (m_controller->isLoading() || m_controller->isSheetLoading()) {
        m_body->showSpinner();
    } else if (m_controller->rowCount() > 0) {
        const auto &rows = m_controller->rows();
        if (rows.get() != m_shownRows) {
            m_shownRows = rows.get();
            m_source = std::make_shared<core::GridTableSource>(rows);
        }
        m_body->showTable(m_source);
    } else {
        m_body->showNothing();
    }
}
