// What a screen reader learns of the table's selection. The interface counts the heading row
// as row 0 and the "No" column as column 0; the selection counts the source's columns.
#include "view/doc/table/table_accessible.h"

#include "view/doc/table/table_view.h"

#include <algorithm>
#include <climits>

namespace {

// The selection counts in std::size_t while the interface answers in int; a count past INT_MAX is
// reported as INT_MAX instead of wrapping round to a negative number.
int clampedCount(std::size_t n) { return int(std::min<std::size_t>(n, INT_MAX)); }

// Up to kMaxListed of [first, end).
QList<int> listed(std::size_t first, std::size_t end, int offset)
{
    // `offset` turns a selection index into the interface's. The source columns [2, 5) with offset
    // 1 give 3, 4, 5; an empty range gives an empty list.
    QList<int> out;
    for (std::size_t i = first; i < end && out.size() < TableViewAccessible::kMaxListed; ++i)
        out.append(int(i) + offset);
    return out;
}

} // namespace

// The first event names the table itself, which is what child -1 means to QAccessibleEvent. A
// Focus event for the current cell follows only if something is selected, the view has the
// keyboard focus and the cell has a child index.
QList<std::pair<QAccessible::Event, int>> table_accessible::selectionEvents(TableView *view)
{
    QList<std::pair<QAccessible::Event, int>> events{{QAccessible::SelectionWithin, -1}};
    const core::TableSelection &selection = view->selection();
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(view);
    QAccessibleTableInterface *grid = table ? table->tableInterface() : nullptr;
    if (selection.empty() || !view->hasFocus() || !grid)
        return events;
    // Source column 0 is interface column 1, hence the + 1. The row needs no shift, since both
    // sides count the heading as row 0.
    const int index =
        table->indexOfChild(grid->cellAt(int(selection.current().row), int(selection.current().column) + 1));
    // An index of -1 would name the table instead of a cell, so no Focus event is made from it.
    if (index >= 0)
        events.append({QAccessible::Focus, index});
    return events;
}

void table_accessible::selectionChanged(TableView *view)
{
    // Without a reader nothing would be delivered: no cell's interface is made for it.
    if (!QAccessible::isActive())
        return;
    for (const auto &[type, child] : selectionEvents(view)) {
        // updateAccessibility() takes no ownership, so the event can live on the stack.
        QAccessibleEvent event(view, type);
        event.setChild(child);
        QAccessible::updateAccessibility(&event);
    }
}

bool TableViewAccessible::isCellSelected(int row, int column) const
{
    // The signs are tested before the casts, which would turn -1 into a huge index. Column 0, the
    // "No" column, has no counterpart in the selection and answers false.
    return row >= 0 && column > 0 && view()->selection().contains({std::size_t(row), std::size_t(column - 1)});
}

bool TableViewAccessible::isCurrentCell(int row, int column) const
{
    const core::TableSelection &selection = view()->selection();
    return !selection.empty() && column > 0 &&
           selection.current() == core::GridCell{std::size_t(row), std::size_t(column - 1)};
}

int TableViewAccessible::selectedCellCount() const { return clampedCount(view()->selection().cellCount()); }

QList<QAccessibleInterface *> TableViewAccessible::selectedCells() const
{
    const core::GridRect r = view()->selection().rect();
    QList<QAccessibleInterface *> cells;
    // Both loops stop at kMaxListed, so that selecting a huge table does not make an interface for
    // each of its cells. A null from cellAt() is left out and does not count towards the limit.
    for (std::size_t row = r.top; row < r.bottom && cells.size() < kMaxListed; ++row)
        for (std::size_t column = r.left; column < r.right && cells.size() < kMaxListed; ++column)
            if (QAccessibleInterface *cell = cellAt(int(row), int(column) + 1))
                cells.append(cell);
    return cells;
}

int TableViewAccessible::selectedRowCount() const
{
    const core::TableSelection &selection = view()->selection();
    // The selection is one rectangle, so its top row answers for the rows below it. A block that
    // does not take in whole rows counts as 0 selected rows, though cells in it are selected.
    return selection.isRowSelected(selection.rect().top) ? clampedCount(selection.rect().rows()) : 0;
}

int TableViewAccessible::selectedColumnCount() const
{
    const core::TableSelection &selection = view()->selection();
    // As with rows, the leftmost column answers for the whole rectangle.
    return selection.isColumnSelected(selection.rect().left) ? clampedCount(selection.rect().columns()) : 0;
}

QList<int> TableViewAccessible::selectedRows() const
{
    const core::TableSelection &selection = view()->selection();
    const core::GridRect r = selection.rect();
    return selection.isRowSelected(r.top) ? listed(r.top, r.bottom, 0) : QList<int>{};
}

QList<int> TableViewAccessible::selectedColumns() const
{
    const core::TableSelection &selection = view()->selection();
    const core::GridRect r = selection.rect();
    return selection.isColumnSelected(r.left) ? listed(r.left, r.right, 1) : QList<int>{};
}

bool TableViewAccessible::isRowSelected(int row) const
{
    return row >= 0 && view()->selection().isRowSelected(std::size_t(row));
}

bool TableViewAccessible::isColumnSelected(int column) const
{
    return column > 0 && view()->selection().isColumnSelected(std::size_t(column - 1));
}

bool TableViewAccessible::selectRow(int row)
{
    // Row 0 is accepted, so the heading row can be selected too. A refused row leaves the
    // selection untouched.
    if (row < 0 || row >= rowCount())
        return false;
    // The change is made on a copy and handed to setSelection(), so the view takes it as one
    // change of its selection.
    core::TableSelection next = view()->selection();
    next.pickRow(std::size_t(row), false);
    view()->setSelection(next);
    return true;
}

bool TableViewAccessible::selectColumn(int column)
{
    // Accepted columns run from 1 to columnCount() - 1; the subtraction below makes them the
    // source's 0-based ones.
    if (column <= 0 || column >= columnCount())
        return false;
    core::TableSelection next = view()->selection();
    next.pickColumn(std::size_t(column - 1), false);
    view()->setSelection(next);
    return true;
}

bool TableViewAccessible::unselectRow(int row)
{
    core::TableSelection next = view()->selection();
    // dropRow() works on the copy, so when it refuses, the view's selection stays as it was.
    if (row < 0 || !next.dropRow(std::size_t(row)))
        return false;
    view()->setSelection(next);
    return true;
}

bool TableViewAccessible::unselectColumn(int column)
{
    core::TableSelection next = view()->selection();
    if (column <= 0 || !next.dropColumn(std::size_t(column - 1)))
        return false;
    view()->setSelection(next);
    return true;
}
