#pragma once
// The Excel viewer: the first sheet of the chosen workbook as a numbered data table in a
// zoomable, pannable view. All state lives in the controller.
#include "shell/viewer_screen.h"

#include <memory>

class ExcelViewerController1;
class TableBody;
class ZoomButtons;
namespace core {
class TableSource;
class TextGrid;
} // namespace core

class UpdatedExelFileViewerScreen : public shell::ViewerScreen
{
    Q_OBJECT
public:
    explicit UpdatedExelFileViewerScreen(QWidget *parent = nullptr);

    [[nodiscard]] ExcelViewerController1 *controller() const { return m_controller; }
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

    ExcelViewerController1 *m_controller;
    ZoomButtons *m_zoom = nullptr;
    TableBody *m_body = nullptr;
    const core::TextGrid *m_shownRows = nullptr;
    std::shared_ptr<const core::TableSource> m_source;
};
