#pragma once
// The column of pages in document units: each page centred in the document's width,
// a margin around every page. Only the sizes read so far are held: a document may claim
// millions of pages, and each page not read yet takes the size of the last one read.
#include "core/pdf/geometry.h"

#include <span>
#include <vector>

namespace core::pdf {

inline constexpr double kPageMargin = 32.0;

class PageLayout
{
public:
    PageLayout() = default;
    // `knownSizes` are the sizes of the first pages; those beyond `pageCount` are ignored.
    // With no size known no page can be placed: the layout is empty until one arrives.
    [[nodiscard]] static PageLayout compute(std::span<const SizeF> knownSizes, int pageCount,
                                            double margin = kPageMargin);
    // The sizes of pages [first, first + sizes.size()). Pages already known keep their sizes
    // (an overlapping batch adds only its new part); a batch leaving a gap is ignored.
    void addSizes(int first, std::span<const SizeF> sizes);

    [[nodiscard]] int pageCount() const { return m_sizes.empty() ? 0 : m_pageCount; }
    [[nodiscard]] int knownCount() const { return int(m_sizes.size()); }
    [[nodiscard]] bool isEmpty() const { return pageCount() == 0; }
    [[nodiscard]] SizeF documentSize() const;
    [[nodiscard]] double margin() const { return m_margin; }
    // Indices are 0-based and below pageCount().
    [[nodiscard]] SizeF pageSize(int index) const
    {
        return index < knownCount() ? m_sizes[size_t(index)] : m_sizes.back();
    }
    [[nodiscard]] RectF pageRect(int index) const;

    // 0-based indices [first, last] of the pages whose band of y (page plus its margins)
    // meets [top, bottom]; empty pair (1, 0) when none.
    struct Range {
        int first = 1;
        int last = 0;
        [[nodiscard]] bool isEmpty() const { return last < first; }
    };
    [[nodiscard]] Range pagesBetween(double top, double bottom) const;

private:
    [[nodiscard]] double pageTop(int index) const;

    std::vector<SizeF> m_sizes;      // of the pages read
    std::vector<double> m_tops;      // of the pages read
    double m_knownEnd = kPageMargin; // where the page after the last one read starts
    double m_width = 0;
    int m_pageCount = 0;
    double m_margin = kPageMargin;
};

} // namespace core::pdf
