#pragma once
// The zoomable, pannable view of the data table. It draws through the transformation it is
// given and writes it back on gestures: dragging pans; the wheel and a pinch zoom around the
// pointer. Only the rows and columns in view are painted; column widths are measured once
// per table on workers, meanwhile a spinner shows.
#include "core/table/pan_zoom.h"
#include "core/table/table_geometry.h"
#include "core/table/table_source.h"
#include "view/doc/table/long_text_rulers.h"

#include <QFont>
#include <QPointer>
#include <QWidget>
#include <memory>

class TableTransformation;
namespace kit {
class Spinner;
}

class TableView : public QWidget
{
    Q_OBJECT
public:
    TableView(TableTransformation *transformation, QWidget *parent = nullptr);

    void setSource(std::shared_ptr<const core::TableSource> source);
    [[nodiscard]] bool isReady() const { return m_ready; }
    [[nodiscard]] const core::TableGeometry &tableGeometry() const { return m_geometry; }
    // Rows and columns the current transformation brings into view.
    [[nodiscard]] core::VisibleRange visibleRange() const;
    [[nodiscard]] core::PanZoom panZoom() const;

signals:
    void ready();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply(const core::PanZoom &view);
    [[nodiscard]] core::Size2 tableSize() const { return {m_geometry.width(), m_geometry.height()}; }
    [[nodiscard]] core::Size2 viewSize() const { return {double(width()), double(height())}; }
    void paintTable(QPainter &painter, const core::VisibleRange &range, const core::PanZoom &view);

    TableTransformation *m_transformation;
    std::shared_ptr<const core::TableSource> m_source;
    core::TableGeometry m_geometry;
    bool m_ready = false;
    int m_generation = 0;
    kit::Spinner *m_spinner;
    QFont m_headingFont, m_cellFont, m_numberFont;
    struct {
        core::TextAdvances heading, cell;
    } m_advances;
    LongTextRulers m_longTexts;
    double m_headingBaseline = 0, m_cellBaseline = 0, m_numberBaseline = 0;
    QPointF m_dragFrom;
    bool m_dragging = false;
};
