#include "view/doc/doc_viewer/new_csv.h"

#include "core/table/csv_table_source.h"
#include "shell/navigator.h"
#include "view/doc/doc_viewer/csv_viewer_controller.h"
#include "view/doc/table/table_body.h"
#include "view/doc/table/zoom_buttons.h"

#include <QFileInfo>

UpdateCsvViewerScreen::UpdateCsvViewerScreen(QWidget *parent)
    : ViewerScreen(shell::frames::csv(), parent), m_controller(shell::Navigator::putController(new CsvViewerController, this))
{
    build();
}

void UpdateCsvViewerScreen::build()
{
    m_zoom = new ZoomButtons(m_controller->transformation());
    frame()->addTrailingControl(m_zoom);
    m_body = new TableBody(m_controller->transformation());
    frame()->setBody(m_body);
    connect(m_controller, &CsvViewerController::fileNameChanged, this, &UpdateCsvViewerScreen::refreshTitle);
    connect(m_controller, &CsvViewerController::headersChanged, this, &UpdateCsvViewerScreen::refreshZoomButtons);
    for (auto signal : {&CsvViewerController::isLoadingChanged, &CsvViewerController::headersChanged,
                        &CsvViewerController::rowsChanged, &CsvViewerController::hasErrorChanged,
                        &CsvViewerController::errorMessageChanged})
        connect(m_controller, signal, this, &UpdateCsvViewerScreen::refreshBody);
    refreshTitle();
    refreshZoomButtons();
    refreshBody();
}

void UpdateCsvViewerScreen::pickFile() { m_controller->pickAndConvertToJson(); }

void UpdateCsvViewerScreen::openFile(const QString &path)
{
    m_controller->setFileName(QFileInfo(path).fileName());
    m_controller->processCsvFile(path);
}

void UpdateCsvViewerScreen::refreshTitle() { frame()->setCurrentFile(m_controller->fileName()); }

void UpdateCsvViewerScreen::refreshZoomButtons() { m_zoom->setVisible(!m_controller->headers().isEmpty()); }

void UpdateCsvViewerScreen::refreshBody()
{
    if (m_controller->isLoading()) {
        m_body->showSpinner();
    } else if (!m_controller->headers().isEmpty()) {
        const auto &table = m_controller->table();
        if (table.get() != m_shownTable) {
            m_shownTable = table.get();
            m_source = std::make_shared<core::CsvTableSource>(table);
        }
        m_body->showTable(m_source);
    } else if (m_controller->hasError()) {
        m_body->showError(m_controller->errorMessage());
    } else {
        m_body->showNothing();
    }
}
