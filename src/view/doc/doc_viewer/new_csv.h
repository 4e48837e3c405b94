#pragma once
// The CSV viewer: the chosen file as a numbered data table in a zoomable, pannable view,
// or its error text. All state lives in the controller.
#include "view/doc/table/table_viewer_screen.h"

class CsvViewerController;

class UpdateCsvViewerScreen : public TableViewerScreen
{
    Q_OBJECT
public:
    explicit UpdateCsvViewerScreen(QWidget *parent = nullptr);

    [[nodiscard]] CsvViewerController *controller() const { return m_controller; }
    void openFile(const QString &path) override;

protected:
    void pickFile() override;
    [[nodiscard]] QString shownFilePath() const override;

private:
    void build();
    void refreshTitle();
    void refreshZoomButtons();
    void refreshBody();

    CsvViewerController *m_controller;
};
