#pragma once
// The Excel viewer: a sheet of the chosen workbook, the first at opening, as a numbered
// data table in a zoomable, pannable view, with a row of sheet tabs under the header when
// the workbook has several. All state lives in the controller.
#include "view/doc/table/table_viewer_screen.h"

class ExcelViewerController1;
class SheetTabs;

class UpdatedExelFileViewerScreen : public TableViewerScreen
{
    Q_OBJECT
public:
    explicit UpdatedExelFileViewerScreen(QWidget *parent = nullptr);

    [[nodiscard]] ExcelViewerController1 *controller() const { return m_controller; }
    [[nodiscard]] SheetTabs *sheetTabs() const { return m_tabs; }
    void openFile(const QString &path) override;

protected:
    void pickFile() override;
    [[nodiscard]] QString shownFilePath() const override;

private:
    void build();
    void refreshTitle();
    void refreshZoomButtons();
    void refreshBody();
    void refreshTabs();

    ExcelViewerController1 *m_controller;
    SheetTabs *m_tabs = nullptr;
    bool m_keepTabFocus = false;
};
