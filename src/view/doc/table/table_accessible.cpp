/*
 * Presents the data table to screen readers as a grid whose cells are made on demand. Two
 * numberings meet here: table rows and columns, which count the heading row and the number column,
 * and child indexes, which cover just the cells in view followed by the visible scroll bars.
 * child() and indexOfChild() translate between them and must change together. Cells store their
 * position and the source generation, and pass questions about text, place and selection back to
 * the table's interface, which reads the view at that moment.
 */
#include "view/doc/table/table_accessible.h"

#include "core/table/column_widths.h"
#include "core/table/table_navigation.h"
#include "view/doc/table/table_view.h"

#include <QPointer>
#include <QScrollBar>

namespace {

QAccessibleInterface *makeInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String("TableView") && object && object->isWidgetType())
        return new TableViewAccessible(static_cast<TableView *>(object));
    return nullptr;
}

// One cell, named by table row and column. It holds no text, so what it reports follows the view,
// and it turns invalid once the view is gone, the source generation moves on or the table no
// longer reaches its position.
class TableCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    TableCellAccessible(TableView *view, int generation, int row, int column)
        : m_view(view), m_generation(generation), m_row(row), m_column(column)
    {
    }

    bool isValid() const override
    {
        // m_view has to be tested first: without the view, parent() is null and tableView() could
        // not be used.
        return m_view && m_view->sourceGeneration() == m_generation && m_row < tableView()->rowCount() &&
               m_column < tableView()->columnCount();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return m_view ? QAccessible::queryAccessibleInterface(m_view) : nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value))
            return {};
        return tableView()->textAt(m_row, m_column);
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return isValid() ? tableView()->cellRect(m_row, m_column) : QRect(); }
    QAccessible::Role role() const override
    {
        // The row is tested first, so the corner cell at row 0, column 0 is a column header.
        return m_row == 0 ? QAccessible::ColumnHeader : m_column == 0 ? QAccessible::RowHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        // Scrolled away, or under the frozen heading row or "No" column.
        s.invisible = s.offscreen = rect().isEmpty();
        // The number column is left out of selection and focus; heading cells in the other columns
        // take part in both.
        if (m_column > 0 && isValid()) {
            s.selectable = true;
            s.selected = isSelected();
            s.focusable = true;
            s.focused = tableView()->isCurrentCell(m_row, m_column) && m_view->hasFocus();
        }
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast picks the table cell part of the object, which lies at a different address from
        // the first base class.
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this) : nullptr;
    }

    bool isSelected() const override { return isValid() && tableView()->isCellSelected(m_row, m_column); }
    // A heading is its own header: readers ask the first row's cells for a column's header.
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        return isValid() ? QList{tableView()->cellAt(0, m_column)} : QList<QAccessibleInterface *>{};
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override
    {
        return isValid() ? QList{tableView()->cellAt(m_row, 0)} : QList<QAccessibleInterface *>{};
    }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    // The cast relies on makeInterface() having made the view's interface. The result is null once
    // the view is gone, so callers check isValid() first.
    TableViewAccessible *tableView() const { return static_cast<TableViewAccessible *>(parent()); }
    QPointer<TableView> m_view;
    int m_generation, m_row, m_column;
};

} // namespace

void table_accessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    (void)installed;
}

TableViewAccessible::TableViewAccessible(TableView *view) : QAccessibleWidget(view, QAccessible::Table) {}

TableView *TableViewAccessible::view() const { return static_cast<TableView *>(widget()); }

void *TableViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

int TableViewAccessible::rowCount() const
{
    // One is added for the heading row: 10 rows of data make 11 table rows. A view that is not
    // ready or has no source has no rows at all, not even the heading.
    return view()->isReady() && view()->source() ? int(view()->tableGeometry().rowCount()) + 1 : 0;
}

// Nothing is added here, because the geometry's columns already include the number column;
// textAt() takes one off to reach the source's columns.
int TableViewAccessible::columnCount() const { return view()->isReady() ? int(view()->tableGeometry().columnCount()) : 0; }

QString TableViewAccessible::textAt(int row, int column) const
{
    const core::TableSource *source = view()->source();
    if (!source || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    // The number column is not in the source: its text is the table row itself, which counts data
    // from 1 because row 0 is the heading.
    if (column == 0)
        return row == 0 ? QString::fromUtf8(core::kRowNumberHeading.data(), qsizetype(core::kRowNumberHeading.size()))
                        : QString::number(row);
    // The returned text may point into scratch, so scratch must live until fromUtf8() has copied
    // it. Table row 5, column 3 reads the source's cell at row 4, column 2.
    std::string scratch;
    const std::string_view text = row == 0 ? source->heading(std::size_t(column - 1), scratch)
                                           : source->cell(std::size_t(row - 1), std::size_t(column - 1), scratch);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString TableViewAccessible::columnDescription(int column) const { return textAt(0, column); }
QString TableViewAccessible::rowDescription(int row) const { return textAt(row, 0); }

QRect TableViewAccessible::cellRect(int row, int column) const
{
    // Upper bounds are left to the caller; a cell checks isValid() before it asks.
    if (!view()->isReady() || row < 0 || column < 0)
        return {};
    const core::Rect r = core::cellInView(view()->tableGeometry(), view()->panZoom(), std::size_t(row), std::size_t(column),
                                          {double(view()->width()), double(view()->height())});
    // Rounding outwards keeps partly covered pixels, and the intersection cuts off what lies
    // outside the widget. An empty result is what the cell's state() reports as offscreen.
    const QRect inView = QRectF(r.x, r.y, r.width, r.height).toAlignedRect() & view()->rect();
    return inView.isEmpty() ? QRect() : QRect(view()->mapToGlobal(inView.topLeft()), inView.size());
}

QAccessibleInterface *TableViewAccessible::cellAt(int row, int column) const
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return nullptr;
    const int generation = view()->sourceGeneration();
    // The column sits in the low 16 bits, the row in the next 32 and the generation on top:
    // generation 1, row 2, column 3 gives 0x0001000000020003. Columns below 65536 stay clear of
    // the row's bits. With the generation in the key, a new source does not pick up the previous
    // one's cell.
    const quint64 key = (quint64(quint32(generation)) << 48) ^ (quint64(quint32(row)) << 16) ^ quint64(quint32(column));
    if (const auto it = m_cells.constFind(key); it != m_cells.constEnd())
        if (QAccessibleInterface *cell = QAccessible::accessibleInterface(*it))
            return cell;
    auto *cell = new TableCellAccessible(view(), generation, row, column);
    m_cells.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

// The cells in view (the heading row and the rows in sight, each across the columns in
// sight), then the scroll bars that show over them.
int TableViewAccessible::cellCount() const
{
    const core::VisibleRange range = view()->visibleRange();
    if (range.empty())
        return 0;
    // The added one is the heading row. For rows 10 up to but not including 15 and 4 columns, that
    // is (15 - 10 + 1) * 4 = 24 cells.
    return int((range.endRow - range.firstRow + 1) * (range.endColumn - range.firstColumn));
}

QList<QWidget *> TableViewAccessible::overlays() const
{
    QList<QWidget *> shown;
    // The order is part of the child numbering: the vertical bar comes before the horizontal one.
    for (QWidget *bar : {static_cast<QWidget *>(view()->verticalBar()), static_cast<QWidget *>(view()->horizontalBar())})
        if (bar->isVisible())
            shown << bar;
    return shown;
}

int TableViewAccessible::childCount() const { return cellCount() + int(overlays().size()); }

QAccessibleInterface *TableViewAccessible::child(int index) const
{
    const int cells = cellCount();
    // With 24 cells and both bars showing, 24 is the vertical bar, 25 the horizontal one and 26
    // gives null.
    if (index >= cells) {
        const QList<QWidget *> shown = overlays();
        return index - cells < shown.size() ? QAccessible::queryAccessibleInterface(shown[index - cells]) : nullptr;
    }
    const core::VisibleRange range = view()->visibleRange();
    const int columns = int(range.endColumn - range.firstColumn);
    // This also keeps the division below from a column count of zero.
    if (index < 0 || columns <= 0)
        return nullptr;
    // Children run row by row, the heading first. The range counts source rows, one less than
    // table rows, so with firstRow 10 the line r = 1 is table row 11, the first data row in view.
    // With 4 columns from column 0, child 6 is r = 1, c = 2: table row 11, column 2.
    const int r = index / columns, c = index % columns;
    return cellAt(r == 0 ? 0 : int(range.firstRow) + r, int(range.firstColumn) + c);
}

int TableViewAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Cells have a null object(), so a child with one is a widget, and counts if it is a scroll
    // bar now showing.
    if (child && child->object()) {
        const qsizetype at = overlays().indexOf(qobject_cast<QWidget *>(child->object()));
        return at < 0 ? -1 : cellCount() + int(at);
    }
    // tableCellInterface() is not a const method, hence the const_cast; the cell is only read.
    const auto *cell = child ? const_cast<QAccessibleInterface *>(child)->tableCellInterface() : nullptr;
    const core::VisibleRange range = view()->visibleRange();
    if (!cell || range.empty())
        return -1;
    const int row = cell->rowIndex(), column = cell->columnIndex();
    // The reverse of child(): with firstRow 10, table row 11 gives r = 1, and row 15 is the last
    // in view when endRow is 15.
    const int r = row == 0 ? 0 : row - int(range.firstRow);
    const int c = column - int(range.firstColumn);
    const int columns = int(range.endColumn - range.firstColumn);
    if (r < 0 || c < 0 || c >= columns || (row != 0 && row > int(range.endRow)))
        return -1;
    return r * columns + c;
}

QAccessibleInterface *TableViewAccessible::childAt(int x, int y) const
{
    // The bars lie over the cells.
    for (int i = childCount() - 1; i >= 0; --i)
        if (QAccessibleInterface *cell = child(i); cell && cell->rect().contains(x, y))
            return cell;
    return nullptr;
}

// Nothing is stored that a model change would have to adjust: cells read their text when asked and
// check the source generation themselves.
void TableViewAccessible::modelChange(QAccessibleTableModelChangeEvent *) {}
