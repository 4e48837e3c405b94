#pragma once
// The column of pages in document units: each page centred in the document's width,
// a margin around every page. Pure and cheap; recomputed when page sizes change.
#include "core/pdf/geometry.h"

#include <span>
#include <vector>

namespace core::pdf {

inline constexpr double kPageMargin = 32.0;

class PageLayout
{
public:
    PageLayout() = default;
    [[nodiscard]] static PageLayout compute(std::span<const SizeF> pageSizes, double margin = kPageMargin);

    [[nodiscard]] int pageCount() const { return int(m_pages.size()); }
    [[nodiscard]] bool isEmpty() const { return m_pages.empty(); }
    [[nodiscard]] SizeF documentSize() const { return m_size; }
    [[nodiscard]] double margin() const { return m_margin; }
    // Index is 0-based.
    [[nodiscard]] const RectF &pageRect(int index) const { return m_pages[size_t(index)]; }

    // 0-based indices [first, last] of the pages whose band of y (page plus its margins)
    // meets [top, bottom]; empty pair (1, 0) when none.
    struct Range {
        int first = 1;
        int last = 0;
        [[nodiscard]] bool isEmpty() const { return last < first; }
    };
    [[nodiscard]] Range pagesBetween(double top, double bottom) const;

private:
    std::vector<RectF> m_pages;
    SizeF m_size;
    double m_margin = kPageMargin;
};

// The sizes to lay out `pageCount` pages with while only the first `known` have been read:
// each page not read yet takes the size of the last one read.
[[nodiscard]] std::vector<SizeF> provisionalSizes(std::span<const SizeF> known, int pageCount);

} // namespace core::pdf
