#pragma once
// Where the sheet tabs lie in their row. The row scrolls by whole tabs: it shows the tabs from
// `first()` on, left to right, as many as fit. A tab's width is asked for only when the tab
// comes near the view and is kept, so no step looks at more tabs than a view holds, however
// many sheets there are.
#include <functional>
#include <vector>

namespace core {

class SheetTabsLayout
{
public:
    struct Metrics {
        int insetLeft = 0;
        int insetRight = 0;
        int spacing = 0;
    };
    struct Placed {
        int index;
        int left;
        int width;
        [[nodiscard]] int right() const { return left + width; }
        bool operator==(const Placed &) const = default;
    };
    using Measure = std::function<int(int index)>;

    explicit SheetTabsLayout(Metrics metrics) : m_metrics(metrics) {}

    // A new row of `count` tabs, scrolled to the start; `measure` gives a tab's width.
    void reset(int count, Measure measure);
    void setViewWidth(int width);

    [[nodiscard]] int count() const { return m_count; }
    [[nodiscard]] int first() const { return m_first; }
    // The furthest `first` can go: from there on, the last tab ends in view.
    [[nodiscard]] int lastFirst() const { return m_lastFirst; }
    [[nodiscard]] bool overflows() const { return m_lastFirst > 0; }

    // Clamped to 0..lastFirst.
    void scrollTo(int first);
    // Scrolls the least that brings the tab wholly into view (its left end, if it is wider).
    void reveal(int index);

    // The tabs in view, from first(); the last may reach past the view's right edge.
    [[nodiscard]] const std::vector<Placed> &placed() const { return m_placed; }
    // The tab under x, or -1.
    [[nodiscard]] int indexAt(int x) const;
    // The tab's place while it is in view; a null result otherwise.
    [[nodiscard]] const Placed *find(int index) const;

private:
    [[nodiscard]] int width(int index);
    [[nodiscard]] int room() const;
    // The smallest first from which the tabs up to `last` all fit.
    [[nodiscard]] int firstFitting(int last);
    void place();

    Metrics m_metrics;
    Measure m_measure;
    std::vector<int> m_widths; // 0 until measured
    int m_count = 0;
    int m_viewWidth = 0;
    int m_first = 0;
    int m_lastFirst = 0;
    std::vector<Placed> m_placed;
};

} // namespace core
