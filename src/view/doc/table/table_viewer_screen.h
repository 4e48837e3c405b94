#pragma once
// What the Excel and CSV viewer screens share: the zoom buttons in the header and the
// table body, bound to their controller's transformation.
#include "shell/viewer_screen.h"

#include <functional>
#include <memory>

class TableBody;
class TableTransformation;
class ZoomButtons;
namespace core {
class TableSource;
}

class TableViewerScreen : public shell::ViewerScreen
{
    Q_OBJECT
public:
    [[nodiscard]] TableBody *tableBody() const { return m_body; }
    [[nodiscard]] ZoomButtons *zoomButtons() const { return m_zoom; }

protected:
    using ViewerScreen::ViewerScreen;
    // Adds the zoom buttons and the body, with `aboveBody` (if any) between the header and
    // the body; call once the controller exists.
    void buildTableParts(TableTransformation *transformation, QWidget *aboveBody = nullptr);
    // Shows the table of `data`, making its source only when `data` is new.
    void showTableOf(const void *data, const std::function<std::shared_ptr<const core::TableSource>()> &makeSource);

private:
    ZoomButtons *m_zoom = nullptr;
    TableBody *m_body = nullptr;
    const void *m_shownData = nullptr;
    std::shared_ptr<const core::TableSource> m_source;
};
