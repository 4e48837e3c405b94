// One part of an open XLSX package, inflated as it is read. Every part of a
// package draws on one budget of inflated bytes, whatever the archive claims, so
// a small file that inflates to gigabytes is refused early instead of inflated
// for minutes. Parsing has a budget of its own, in XML elements (see ElementBudget).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

struct zip_file;

namespace core {

// The inflated bytes the parts of one package may yield together, rereadings included.
struct InflateBudget
{
    explicit InflateBudget(std::uint64_t limit) : limit(limit) {}
    const std::uint64_t limit;
    std::atomic<std::uint64_t> used{0};

    // Counts `bytes` more; false once the budget is exceeded.
    bool spend(std::uint64_t bytes) { return used.fetch_add(bytes) + bytes <= limit; }
    void refund(std::uint64_t bytes) { used.fetch_sub(bytes); }
    [[nodiscard]] bool covers(std::uint64_t bytes) const { return bytes <= limit - std::min(limit, used.load()); }
    // The refusal for the part that went beyond the budget.
    [[nodiscard]] std::string exceededBy(const std::string &partName) const;
};

// The XML elements the parts of one package may hold together, parsed on any thread:
// parsing costs time in proportion to them far more than to bytes.
struct ElementBudget
{
    explicit ElementBudget(std::uint64_t limit) : limit(limit) {}
    const std::uint64_t limit;
    std::atomic<std::uint64_t> used{0};

    // Counts `elements` more; false once the budget is exceeded.
    bool spend(std::uint64_t elements) { return used.fetch_add(elements, std::memory_order_relaxed) + elements <= limit; }
    void refund(std::uint64_t elements) { used.fetch_sub(elements, std::memory_order_relaxed); }
    [[nodiscard]] bool exceeded() const { return used.load(std::memory_order_relaxed) > limit; }
    // The refusal for the part that went beyond the budget.
    [[nodiscard]] std::string exceededBy(const std::string &partName) const;
};

class XlsxPart
{
public:
    // `declaredSize` is what the archive claims the part inflates to (unknown: the largest value).
    XlsxPart(zip_file *file, std::string name, InflateBudget &budget, std::uint64_t declaredSize);
    ~XlsxPart();
    XlsxPart(const XlsxPart &) = delete;
    XlsxPart &operator=(const XlsxPart &) = delete;

    // Bytes read into data (0 at the end), or -1 with error() set.
    std::int64_t read(char *data, std::size_t size);
    [[nodiscard]] const std::string &error() const { return m_error; }
    [[nodiscard]] const std::string &name() const { return m_name; }
    [[nodiscard]] std::uint64_t declaredSize() const { return m_declaredSize; }
    // Gives back to the budget what was inflated beyond the first `consumed` bytes and never
    // parsed (read ahead of a parse that stopped), so the budget counts parsed bytes only and
    // its verdict does not depend on how far a helper thread got.
    void refundBeyond(std::uint64_t consumed);

private:
    zip_file *m_file;
    std::string m_name;
    InflateBudget &m_budget;
    std::uint64_t m_declaredSize;
    std::uint64_t m_spent = 0;
    std::string m_error;
};

} // namespace core
