#pragma once
// The heights of a long column of blocks, each measured or still estimated, with the
// running total kept so that "where does block i start" and "which block is at y" cost
// a logarithm of the count: a measure replacing an estimate far down a 20 MB text must
// not walk everything above it. Pure; one thread at a time.
#include <cstddef>
#include <vector>

namespace core {

class BlockHeights
{
public:
    BlockHeights() = default;
    explicit BlockHeights(std::vector<double> heights);

    [[nodiscard]] std::size_t count() const { return m_heights.size(); }
    [[nodiscard]] double height(std::size_t block) const { return m_heights[block]; }
    [[nodiscard]] double total() const { return m_total; }
    // Where block `block` begins; total() for count().
    [[nodiscard]] double top(std::size_t block) const;
    // The block that holds y (the last for y at or past the end, the first for y < 0); count() when empty.
    [[nodiscard]] std::size_t blockAt(double y) const;

    void setHeight(std::size_t block, double height);

private:
    std::vector<double> m_heights;
    std::vector<double> m_tree; // Fenwick sums, 1-based
    double m_total = 0;
};

} // namespace core
