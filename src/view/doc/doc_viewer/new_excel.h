#pragma once
// The Excel viewer: the first sheet of the chosen workbook as a numbered data table in a
// zoomable, pannable view. All state lives in the controller.
#include "view/doc/table/table_viewer_screen.h"

class ExcelViewerController1;

class UpdatedExelFileViewerScreen : public TableViewerScreen
{
    Q_OBJECT
public:
    explicit UpdatedExelFileViewerScreen(QWidget *parent = nullptr);

    [[nodiscard]] ExcelViewerController1 *controller() const { return m_controller; }
    void openFile(const QString &path) override;

protected:
    void pickFile() override;

private:
    void build();
    void refreshTitle();
    void refreshZoomButtons();
    void refreshBody();

    ExcelViewerController1 *m_controller;
};
