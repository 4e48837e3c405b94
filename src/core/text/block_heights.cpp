/*
 * Finds where a block starts and which block lies at a given y through a Fenwick tree: node i sums
 * the blocks from i minus its lowest set bit up to i - 1, so a changed height touches only the
 * nodes that cover it.
 */
#include "core/text/block_heights.h"

#include <bit>

namespace core {

// m_tree takes its size from m_heights because the argument is already moved from, so m_heights
// must stay declared first.
BlockHeights::BlockHeights(std::vector<double> heights) : m_heights(std::move(heights)), m_tree(m_heights.size() + 1, 0.0)
{
    // Linear build: each node passes its sum on to its parent.
    for (std::size_t i = 1; i <= m_heights.size(); ++i) {
        m_tree[i] += m_heights[i - 1];
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= m_heights.size())
            m_tree[parent] += m_tree[i];
        m_total += m_heights[i - 1];
    }
}

double BlockHeights::top(std::size_t block) const
{
    if (block >= m_heights.size())
        return m_total;
    double sum = 0;
    for (std::size_t i = block; i > 0; i &= i - 1)
        sum += m_tree[i];
    return sum;
}

std::size_t BlockHeights::blockAt(double y) const
{
    const std::size_t n = m_heights.size();
    if (n == 0)
        return 0;
    // The number of blocks that end at or before y.
    std::size_t position = 0;
    double remaining = y;
    // Needs heights that are not negative. For heights 10, 20, 30 and y = 30, step 2 takes
    // m_tree[2] = 30 and leaves 0, then step 1 fails on m_tree[3] = 30: block 2.
    for (std::size_t step = std::bit_floor(n); step > 0; step >>= 1) {
        const std::size_t next = position + step;
        if (next <= n && m_tree[next] <= remaining) {
            position = next;
            remaining -= m_tree[next];
        }
    }
    return std::min(position, n - 1);
}

void BlockHeights::setHeight(std::size_t block, double height)
{
    if (block >= m_heights.size())
        return;
    const double change = height - m_heights[block];
    if (change == 0)
        return;
    m_heights[block] = height;
    m_total += change;
    for (std::size_t i = block + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] += change;
}

} // namespace core
