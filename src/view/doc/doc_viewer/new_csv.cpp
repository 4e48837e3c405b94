/*
 * Shows CSV data that a controller loads: picking or opening a file only passes the request on,
 * and the controller's change signals come back into the refresh methods. Each refresh reads the
 * controller's current state afresh rather than anything carried by the signal, so when several
 * signals arrive in a row, the last one settles the display. Construction runs the three refreshes
 * once by hand, after the table parts they touch have been built.
 */
#include "view/doc/doc_viewer/new_csv.h"

#include "core/table/csv_table_source.h"
#include "shell/navigator.h"
#include "view/doc/doc_viewer/csv_viewer_controller.h"
#include "view/doc/table/table_body.h"
#include "view/doc/table/zoom_buttons.h"

#include <QFileInfo>

UpdateCsvViewerScreen::UpdateCsvViewerScreen(QWidget *parent)
    : TableViewerScreen(shell::frames::csv(), parent), m_controller(shell::Navigator::putController(new CsvViewerController, this))
{
    build();
}

void UpdateCsvViewerScreen::build()
{
    buildTableParts(m_controller->transformation());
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
    // Set apart from the parsing, because shownFilePath() reads the path back from the controller.
    m_controller->setFilePath(path);
    m_controller->processCsvFile(path);
}

void UpdateCsvViewerScreen::refreshTitle() { frame()->setCurrentFile(m_controller->fileName()); }

// Empty until the controller has a file name, even if setFilePath() has already run.
QString UpdateCsvViewerScreen::shownFilePath() const { return m_controller->fileName().isEmpty() ? QString() : m_controller->filePath(); }

void UpdateCsvViewerScreen::refreshZoomButtons() { zoomButtons()->setVisible(!m_controller->headers().isEmpty()); }

// Loading outranks data and data outranks an error, so an error is not displayed while headers are
// present.
void UpdateCsvViewerScreen::refreshBody()
{
    if (m_controller->isLoading()) {
        tableBody()->showSpinner();
    } else if (!m_controller->headers().isEmpty()) {
        const auto &table = m_controller->table();
        showTableOf(table.get(), [&table] { return std::make_shared<core::CsvTableSource>(table); });
    } else if (m_controller->hasError()) {
        tableBody()->showError(m_controller->errorMessage());
    } else {
        tableBody()->showNothing();
    }
}
