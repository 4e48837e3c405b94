#pragma once
// The latest rendering of each page, bounded in bytes. A page keeps its rendering at an
// older scale until a sharper one replaces it, so it is never drawn blank once seen.
// Interface thread only.
#include <QImage>
#include <functional>
#include <unordered_map>

class PdfPageCache
{
public:
    static constexpr qint64 kDefaultBudgetBytes = 192LL * 1024 * 1024;
    explicit PdfPageCache(qint64 budgetBytes = kDefaultBudgetBytes) : m_budget(budgetBytes) {}

    struct Entry {
        QImage image;
        double scale = 0; // device pixels per point
    };

    void store(int page, const QImage &image, double scale);
    [[nodiscard]] const Entry *find(int page) const;
    void clear();

    // Drops renderings, farthest first by `distance`, until the cache fits its budget;
    // pages for which `keep` holds stay.
    void trim(const std::function<double(int page)> &distance, const std::function<bool(int page)> &keep);

    [[nodiscard]] qint64 bytes() const { return m_bytes; }
    [[nodiscard]] qint64 budget() const { return m_budget; }
    [[nodiscard]] int size() const { return int(m_entries.size()); }

private:
    std::unordered_map<int, Entry> m_entries;
    qint64 m_bytes = 0;
    qint64 m_budget;
};
