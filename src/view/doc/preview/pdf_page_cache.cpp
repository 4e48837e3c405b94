/*
 * Keeps a running byte total beside the page map, so checking the budget needs no walk through the
 * images. Storing does not trim; the caller does that.
 */
#include "view/doc/preview/pdf_page_cache.h"

#include <algorithm>
#include <vector>

void PdfPageCache::store(int page, const QImage &image, double scale)
{
    Entry &entry = m_entries[page];
    // A page new to the map starts with a null image of 0 bytes, so first storing and replacing
    // need no separate cases.
    m_bytes -= entry.image.sizeInBytes();
    entry = {image, scale};
    m_bytes += image.sizeInBytes();
}

const PdfPageCache::Entry *PdfPageCache::find(int page) const
{
    const auto it = m_entries.find(page);
    return it == m_entries.end() ? nullptr : &it->second;
}

void PdfPageCache::clear()
{
    m_entries.clear();
    m_bytes = 0;
}

void PdfPageCache::trim(const std::function<double(int)> &distance, const std::function<bool(int)> &keep)
{
    if (m_bytes <= m_budget)
        return;
    std::vector<std::pair<double, int>> order;
    order.reserve(m_entries.size());
    // Kept pages are never candidates, so the total may stay above the budget.
    for (const auto &[page, entry] : m_entries)
        if (!keep(page))
            order.emplace_back(distance(page), page);
    std::sort(order.begin(), order.end(), std::greater<>());
    for (const auto &[d, page] : order) {
        if (m_bytes <= m_budget)
            break;
        const auto it = m_entries.find(page);
        m_bytes -= it->second.image.sizeInBytes();
        m_entries.erase(it);
    }
}
