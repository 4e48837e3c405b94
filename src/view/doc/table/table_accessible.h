#pragma once
// What a screen reader sees of the data table: a table with the heading row and the "No"
// column as headers, each cell's text where it is drawn, and as its children the cells in view
// and the scroll bars over them.
#include <QAccessibleWidget>

class TableView;

namespace table_accessible {
// Installs the factory once; later table views get the interface.
void install();
// Tells screen readers the selection changed, and which cell is current.
void selectionChanged(TableView *view);
// The events that says so: the selection within the table, then the focus on the current
// cell by its index among the table's children, while it is in view and the table has the keys.
[[nodiscard]] QList<std::pair<QAccessible::Event, int>> selectionEvents(TableView *view);
} // namespace table_accessible

class TableViewAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit TableViewAccessible(TableView *view);

    void *interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    QAccessibleInterface *cellAt(int row, int column) const override;
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int columnCount() const override;
    int rowCount() const override;
    int selectedCellCount() const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent *) override;

    // Table rows and columns: row 0 is the heading row, column 0 the "No" column.
    [[nodiscard]] QString textAt(int row, int column) const;
    [[nodiscard]] QRect cellRect(int row, int column) const;
    [[nodiscard]] bool isCellSelected(int row, int column) const;
    [[nodiscard]] bool isCurrentCell(int row, int column) const;
    // Lists of selected cells, rows or columns stop here: a screen reader asks about what it
    // can say, not about a million rows.
    static constexpr int kMaxListed = 256;

private:
    [[nodiscard]] TableView *view() const;
    [[nodiscard]] int cellCount() const;
    [[nodiscard]] QList<QWidget *> overlays() const;
    mutable QHash<quint64, QAccessible::Id> m_cells;
};
