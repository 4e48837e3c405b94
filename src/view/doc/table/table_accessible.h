#pragma once
// What a screen reader sees of the data table: a table with the heading row and the "No"
// column as headers, each cell's text where it is drawn, and as its children the cells in view
// and the scroll bars over them.
#include <QAccessibleWidget>

class TableView;

namespace table_accessible {
// Installs the factory once; later table views get the interface.
void install();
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
    int selectedCellCount() const override { return 0; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<QAccessibleInterface *> selectedCells() const override { return {}; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override;

    // Table rows and columns: row 0 is the heading row, column 0 the "No" column.
    [[nodiscard]] QString textAt(int row, int column) const;
    [[nodiscard]] QRect cellRect(int row, int column) const;

private:
    [[nodiscard]] TableView *view() const;
    [[nodiscard]] int cellCount() const;
    [[nodiscard]] QList<QWidget *> overlays() const;
    mutable QHash<quint64, QAccessible::Id> m_cells;
};
