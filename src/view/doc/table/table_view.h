#pragma once
// The zoomable, pannable view of the data table. It draws through the transformation it is
// given and writes it back on gestures: dragging pans; the wheel and a pinch zoom around the
// pointer. Only the rows and columns in view are painted; column widths are measured once
// per table on workers, meanwhile a spinner shows. Once panned past them, the heading row
// and the "No" column stay at the view's top and left. Scroll bars, keys, a go-to-row field
// and a label of the rows in view reach any part of a big table; the field, the find bar and
// the label live in a tool row that the body places above the view. A click picks a cell, a
// heading its column, a row number its row; Shift extends, Ctrl+C copies. A heading's right
// edge drags to resize its column, and a double click there fits it to its texts.
#include "core/table/pan_zoom.h"
#include "core/table/table_geometry.h"
#include "core/table/table_source.h"
#include "view/doc/table/long_text_rulers.h"

#include "core/table/table_find.h"
#include "core/table/table_navigation.h"
#include "core/table/table_selection.h"
#include "kit/command_field.h"

#include <QFont>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>
#include <memory>

class QLabel;
class QScrollBar;
class TableToolRow;
class TableCopier;
class TableTransformation;
namespace kit {
class FindBar;
class Spinner;
}

class TableView : public QWidget
{
    Q_OBJECT
public:
    TableView(TableTransformation *transformation, QWidget *parent = nullptr);
    ~TableView() override;

    void setSource(std::shared_ptr<const core::TableSource> source);
    [[nodiscard]] bool isReady() const { return m_ready; }
    [[nodiscard]] const core::TableGeometry &tableGeometry() const { return m_geometry; }
    [[nodiscard]] const core::TableSource *source() const { return m_ready ? m_source.get() : nullptr; }
    // Changes with every new table; the screen reader's cells belong to one.
    [[nodiscard]] int sourceGeneration() const { return m_generation; }
    // Rows and columns the current transformation brings into view.
    [[nodiscard]] core::VisibleRange visibleRange() const;
    [[nodiscard]] core::PanZoom panZoom() const;
    [[nodiscard]] core::RowSpan rowsInView() const;

    [[nodiscard]] QScrollBar *verticalBar() const { return m_vbar; }
    [[nodiscard]] QScrollBar *horizontalBar() const { return m_hbar; }
    // Made with the view, to be laid out above it.
    [[nodiscard]] TableToolRow *toolRow() const { return m_tools; }
    [[nodiscard]] QLabel *rowsLabel() const;
    [[nodiscard]] kit::CommandField *goToRowField() const { return m_goTo; }
    void openGoToRow();
    // Brings the typed row under the heading row; false (and the field stays) when the text is not a row number.
    bool goToRow(const QString &text);

    [[nodiscard]] kit::FindBar *findBar() const { return m_findBar; }
    [[nodiscard]] kit::CommandField *findField() const;
    [[nodiscard]] QLabel *findPositionLabel() const;
    [[nodiscard]] const std::vector<core::CellRef> &matches() const { return m_matches; }
    [[nodiscard]] std::size_t currentMatch() const { return m_currentMatch; }
    void openFind();
    // Enter and Shift+Enter in the find field.
    void stepMatch(bool backwards);

    // Cells: rows count the heading row as 0, columns the source's columns (see TableSelection).
    [[nodiscard]] const core::TableSelection &selection() const { return m_selection; }
    void setSelection(const core::TableSelection &selection);
    void copySelection();
    [[nodiscard]] TableCopier *copier() const { return m_copier; }
    struct CurrentCellText {
        bool exists = false;
        QString text;          // on one line, as the table shows it
        bool cut = false;      // longer than asked for: only its beginning is here
        bool notWhole = false; // wider than its column or than the view: the table cannot show it whole
    };
    [[nodiscard]] CurrentCellText currentCellText(int maxCharacters);
    void keepCurrentCellInView();
    // Table column `column` (0 is "No") as wide as its widest text, at most the view's width; on a worker.
    void fitColumn(std::size_t column);

signals:
    void selectionChanged();
    // A column's width changed by hand or to fit.
    void columnResized(std::size_t column);
    // A search finished for the text now in the find field.
    void searched();

    void ready();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply(const core::PanZoom &view);
    [[nodiscard]] core::Size2 tableSize() const { return {m_geometry.width(), m_geometry.height()}; }
    [[nodiscard]] core::Size2 viewSize() const { return {double(width()), double(height())}; }
    void paintTable(QPainter &painter, const core::VisibleRange &range, const core::PanZoom &view);
    void paintFrozen(QPainter &painter, const core::VisibleRange &range, const core::PanZoom &view);
    // Scroll bars and the rows label follow the transformation and the view's size.
    void syncOverlays();
    void scrollTo(Qt::Orientation axis, int value);
    void closeGoToRow();
    void closeFind();
    void search(const QString &text);
    void showMatch();
    void paintMatches(QPainter &painter, const core::VisibleRange &range, const core::PanZoom &view);
    void paintSelection(QPainter &painter, const core::VisibleRange &range, const core::PanZoom &view);
    void clickAt(QPointF at, Qt::KeyboardModifiers modifiers);
    bool selectionKey(QKeyEvent *event);
    [[nodiscard]] bool claimsShortcut(const QKeyEvent *event) const;
    void resizeColumnTo(double x);
    void followPointer(QPointF at);
    // The view's top left in table coordinates, from which the painter is handed positions.
    struct ViewOrigin {
        static constexpr double kBeyond = 16;
        ViewOrigin(const core::PanZoom &view, QSizeF size);
        [[nodiscard]] double clampedX(double tableX) const;
        [[nodiscard]] double clampedY(double tableY) const;
        double x, y, width, height;
    };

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
    QScrollBar *m_vbar, *m_hbar;
    core::ScrollRange m_vrange, m_hrange;
    bool m_syncing = false;
    TableToolRow *m_tools;
    kit::CommandField *m_goTo;
    kit::FindBar *m_findBar;
    std::vector<core::CellRef> m_matches;
    std::size_t m_currentMatch = 0;
    std::shared_ptr<std::atomic<bool>> m_findCancel;
    int m_findGeneration = 0;
    core::TableSelection m_selection;
    TableCopier *m_copier;
    std::shared_ptr<std::atomic<bool>> m_fitCancel;
    // Fitting a column reads all its rows; off the shared pool, which the painter splits big fills over.
    QThreadPool m_fitWorkers;
    // A press becomes a click on release, or a pan once it moves past the drag distance.
    enum class Gesture { Idle, Pressing, Panning, Resizing };
    Gesture m_gesture = Gesture::Idle;
    QPointF m_pressAt, m_dragFrom;
    struct {
        std::size_t column = 0;
        double fromX = 0, fromWidth = 0;
    } m_resize;
};
