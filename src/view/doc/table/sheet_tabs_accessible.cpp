/*
 * Describes the sheet tabs to screen readers through Qt's accessibility interfaces. The installed
 * factory wraps a SheetTabs widget in a row interface, which makes a tab's interface on request
 * and remembers its id under the tab's index. A tab keeps no copy of the sheet's state: it reads
 * name, place and selection from the widget when asked, and compares generations to learn whether
 * the list of sheets was replaced. Events run the other way, from a change in the widget through
 * the row to the tab concerned.
 */
#include "view/doc/table/sheet_tabs_accessible.h"

#include "view/doc/table/sheet_tabs.h"

#include <QPointer>
#include <QScrollBar>

namespace {

QAccessibleInterface *makeInterface(const QString &className, QObject *object)
{
    // The matching class name is what justifies the static_cast; null lets Qt go on to other
    // factories.
    if (className == QLatin1String("SheetTabs") && object && object->isWidgetType())
        return new SheetTabsAccessible(static_cast<SheetTabs *>(object));
    return nullptr;
}

class SheetTabAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    SheetTabAccessible(SheetTabs *tabs, int index) : m_tabs(tabs), m_generation(tabs->generation()), m_index(index) {}

    [[nodiscard]] int index() const { return m_index; }

    bool isValid() const override
    {
        // A reader may hold this interface after the row is destroyed or refilled: the QPointer is
        // null in the first case, the generation differs in the second. A negative index is not
        // tested here because tab() makes no interface for one.
        return m_tabs && m_tabs->generation() == m_generation && m_index < m_tabs->count();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_tabs ? m_tabs->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_tabs ? QAccessible::queryAccessibleInterface(m_tabs) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return isValid() && t == QAccessible::Name ? m_tabs->sheets().value(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const QRect inTabs = isValid() && m_tabs->isVisible() ? m_tabs->tabRect(m_index) : QRect();
        return inTabs.isEmpty() ? QRect() : QRect(m_tabs->mapToGlobal(inTabs.topLeft()), inTabs.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.selectable = true;
        s.focusable = true;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selected = m_tabs->selectedIndex() == m_index;
        s.focused = s.selected && m_tabs->hasFocus();
        // rect() is empty both for a hidden row and for a tab scrolled out of view, so one test
        // covers the two.
        s.offscreen = s.invisible = rect().isEmpty();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: with two base classes, a plain `this` turned into void* would not
        // point at the action part.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString &name) override
    {
        // The sheets may have changed since the reader fetched this tab, and the old index could
        // now name another sheet.
        if (!isValid())
            return;
        if (name == pressAction())
            m_tabs->choose(m_index);
        else if (name == setFocusAction())
            m_tabs->focusTab(m_index); // which chooses it, as the arrow keys do
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<SheetTabs> m_tabs;
    int m_generation;
    int m_index;
};

SheetTabsAccessible *rowOf(SheetTabs *tabs)
{
    return dynamic_cast<SheetTabsAccessible *>(QAccessible::queryAccessibleInterface(tabs));
}

void send(SheetTabs *tabs, int index, QAccessible::Event type)
{
    // Without a screen reader, no tab's interface is made just to be told.
    if (!QAccessible::isActive())
        return;
    // An index without a tab, such as -1 for none chosen, gives null here and no event is sent.
    if (SheetTabsAccessible *row = rowOf(tabs))
        if (QAccessibleInterface *tab = row->tab(index)) {
            QAccessibleEvent event(tab, type);
            QAccessible::updateAccessibility(&event);
        }
}

} // namespace

void sheet_tabs_accessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    (void)installed;
}

void sheet_tabs_accessible::sheetsChanged(SheetTabs *tabs)
{
    // The old interfaces go before the event, so a reader that responds by asking for the children
    // is not handed them.
    if (SheetTabsAccessible *row = rowOf(tabs))
        row->dropTabs();
    QAccessibleEvent event(tabs, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void sheet_tabs_accessible::selectionChanged(SheetTabs *tabs, int index)
{
    send(tabs, index, QAccessible::Selection);
    focusChanged(tabs, index);
}

void sheet_tabs_accessible::focusChanged(SheetTabs *tabs, int index)
{
    if (tabs->hasFocus())
        send(tabs, index, QAccessible::Focus);
}

SheetTabsAccessible::SheetTabsAccessible(SheetTabs *tabs) : QAccessibleWidget(tabs, QAccessible::PageTabList) {}

SheetTabs *SheetTabsAccessible::tabs() const { return static_cast<SheetTabs *>(widget()); }

int SheetTabsAccessible::childCount() const
{
    // The scroll bar takes the index after the last tab: with 3 tabs and the bar showing there are
    // 4 children, and the bar is child 3. child() and indexOfChild() follow the same numbering.
    return tabs()->count() + (tabs()->scrollBar()->isVisibleTo(tabs()) ? 1 : 0);
}

QAccessibleInterface *SheetTabsAccessible::child(int index) const
{
    if (index == tabs()->count() && tabs()->scrollBar()->isVisibleTo(tabs()))
        return QAccessible::queryAccessibleInterface(tabs()->scrollBar());
    return tab(index);
}

QAccessibleInterface *SheetTabsAccessible::tab(int index) const
{
    if (index < 0 || index >= tabs()->count())
        return nullptr;
    // The id is looked up again rather than a pointer kept, so an interface Qt no longer knows is
    // replaced by a new one under the same index.
    if (const auto it = m_tabs.constFind(index); it != m_tabs.constEnd())
        if (QAccessibleInterface *tab = QAccessible::accessibleInterface(*it))
            return tab;
    auto *tab = new SheetTabAccessible(tabs(), index);
    m_tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
    return tab;
}

void SheetTabsAccessible::dropTabs()
{
    // Qt drops an interface by itself when its QObject dies, but a tab has no object, so its
    // interface has to be deleted by id.
    for (const QAccessible::Id id : std::as_const(m_tabs))
        QAccessible::deleteAccessibleInterface(id);
    m_tabs.clear();
}

int SheetTabsAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    // Tabs return a null object(), so a child that has one can only match as the scroll bar.
    if (child->object() && child->object() == tabs()->scrollBar())
        return tabs()->scrollBar()->isVisibleTo(tabs()) ? tabs()->count() : -1;
    const auto *tab = dynamic_cast<const SheetTabAccessible *>(child);
    // A tab from an earlier set of sheets, or from another row, has no index here.
    return tab && tab->isValid() && tab->parent() == this ? tab->index() : -1;
}

QAccessibleInterface *SheetTabsAccessible::childAt(int x, int y) const
{
    const QPoint pos = tabs()->mapFromGlobal(QPoint(x, y));
    if (const int index = tabs()->tabAt(pos); index >= 0)
        return tab(index);
    if (tabs()->scrollBar()->isVisibleTo(tabs()) && tabs()->scrollBar()->geometry().contains(pos))
        return QAccessible::queryAccessibleInterface(tabs()->scrollBar());
    return nullptr;
}

QAccessibleInterface *SheetTabsAccessible::focusChild() const
{
    // With no tab chosen the index is -1, for which tab() returns null.
    return tabs()->hasFocus() ? tab(tabs()->selectedIndex()) : nullptr;
}
