#pragma once
// What a screen reader sees of the sheet tabs: a page tab list named "Sheets" with one page tab
// per sheet, the chosen one selected, and the scroll bar last while it shows. A tab's interface
// is made when first asked for and keeps its id until the sheets change. Interface thread only.
#include <QAccessibleWidget>
#include <QHash>

class SheetTabs;

namespace sheet_tabs_accessible {
// Installs the factory once; later tab rows get the interface.
void install();
// Drops the interfaces of the tabs that were: a new workbook's tabs get new ones.
void sheetsChanged(SheetTabs *tabs);
// Tells screen readers that the tab at `index` is now chosen (and focused, with the row).
void selectionChanged(SheetTabs *tabs, int index);
void focusChanged(SheetTabs *tabs, int index);
} // namespace sheet_tabs_accessible

class SheetTabsAccessible : public QAccessibleWidget
{
public:
    explicit SheetTabsAccessible(SheetTabs *tabs);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // The page tab of the sheet at `index`, or null past the last.
    [[nodiscard]] QAccessibleInterface *tab(int index) const;
    void dropTabs();

private:
    [[nodiscard]] SheetTabs *tabs() const;
    mutable QHash<int, QAccessible::Id> m_tabs;
};
