#pragma once
// The CSV viewer: the chosen file as a numbered data table in a zoomable, pannable view,
// or its error text. All state lives in the controller.
#include "shell/viewer_screen.h"

#include <memory>

class CsvViewerController;
class TableBody;
class ZoomButtons;
namespace core {
class CsvTable;
class TableSource;
} // namespace core

class UpdateCsvViewerScreen : public shell::ViewerScreen
{
    Q_OBJECT
public:
    explicit UpdateCsvViewerScreen(QWidget *parent = nullptr);

    [[nodiscard]] CsvViewerController *controller() const { return m_controller; }
    [[nodiscard]] TableBody *tableBody() const { return m_body; }
    [[nodiscard]] ZoomButtons *zoomButtons() const { return m_zoom; }
    void openFile(const QString &path) override;

protected:
    void pickFile() override;

private:
    void build();
    void refreshTitle();
    void refreshZoomButtons();
    void refreshBody();

    CsvViewerController *m_controller;
    ZoomButtons *m_zoom = nullptr;
    TableBody *m_body = nullptr;
    const core::CsvTable *m_shownTable = nullptr;
    std::shared_ptr<const core::TableSource> m_source;
};
