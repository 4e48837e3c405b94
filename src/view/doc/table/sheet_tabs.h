#pragma once
// The Excel viewer's row of sheet tabs, in workbook order, under the header. Shown only for
// a workbook of more than one sheet. One widget draws the tabs in view, so a workbook of tens
// of thousands of sheets costs what a few do. A click, Space or Enter chooses a tab; Left and
// Right (Home and End) move to the neighbouring (first and last) tab and choose it, as tab
// bars do. Interface thread only.
#include "core/table/sheet_tabs_layout.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QWidget>

class QScrollBar;

class SheetTabs : public QWidget
{
    Q_OBJECT
public:
    explicit SheetTabs(QWidget *parent = nullptr);

    // A new row of tabs, none chosen, scrolled to the start; hidden for fewer than two names.
    void setSheets(const QStringList &names);
    // Marks the tab chosen (-1: none) and scrolls it into view; emits nothing.
    void setSelected(int index);
    [[nodiscard]] QStringList sheets() const { return m_names; }
    [[nodiscard]] int count() const { return int(m_names.size()); }
    [[nodiscard]] int selectedIndex() const { return m_selected; }
    [[nodiscard]] QString selected() const { return m_names.value(m_selected); }
    // Bumped by setSheets: what was said about the old tabs no longer holds.
    [[nodiscard]] int generation() const { return m_generation; }

    // The tab as the user sees it: chooses it and emits chosen().
    void choose(int index);
    // Gives the row the keyboard's focus and moves to the tab, choosing it, as the arrows do.
    void focusTab(int index);
    // Gives the chosen tab the focus, as the keyboard would.
    void focusSelected();
    // True while the row holds the focus that the keyboard brought there.
    [[nodiscard]] bool hasKeyboardFocus() const { return hasFocus() && m_focusOrigin == FocusOrigin::Keyboard; }

    // The tab's rectangle in this widget, clipped to what is in view; empty when it is out of view.
    [[nodiscard]] QRect tabRect(int index) const;
    [[nodiscard]] int tabAt(const QPoint &pos) const;
    [[nodiscard]] QScrollBar *scrollBar() const { return m_bar; }
    [[nodiscard]] const core::SheetTabsLayout &tabLayout() const { return m_layout; }

signals:
    // A tab was chosen by the user (click, keys or a screen reader), the chosen one included.
    void chosen(int index);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    enum class FocusOrigin { Mouse, Keyboard };
    // What each tab in view shows, worked out when the view changes, never while painting.
    struct Face {
        int index;
        QRect place;  // the whole tab, though the row's edge may cut it
        QString text; // elided to fit
    };

    [[nodiscard]] int measure(int index) const;
    [[nodiscard]] int stripHeight() const;
    [[nodiscard]] int tabTop() const;
    void scrollTo(int first);
    void relayout();
    void setHovered(int index);

    QScrollBar *m_bar;
    QFontMetricsF m_metrics; // of the wider weight, which every tab is measured in
    core::SheetTabsLayout m_layout;
    QStringList m_names;
    QList<Face> m_faces;
    int m_selected = -1;
    int m_hovered = -1;
    int m_pressed = -1;
    int m_wheelRemainder = 0;
    int m_generation = 0;
    FocusOrigin m_focusOrigin = FocusOrigin::Mouse;
};
