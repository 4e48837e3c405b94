// An append-only sequence stored in fixed-size blocks: past its first block,
// growing it never copies what is already stored, so peak memory stays close
// to its size. References to elements may move while the first block fills.
#pragma once

#include <cstddef>
#include <vector>

namespace core {

template <typename T, std::size_t kBlockShift = 16>
class ChunkedVector
{
public:
    static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockShift;

    void push_back(const T &value)
    {
        const std::size_t block = m_size >> kBlockShift;
        if (block == m_blocks.size()) {
            m_blocks.emplace_back();
            // The first block grows as needed (copying at most one block), so a short
            // sequence costs little; the others are taken whole.
            if (block > 0)
                m_blocks.back().reserve(kBlockSize);
        }
        m_blocks[block].push_back(value);
        ++m_size;
    }
    // Empties the sequence but keeps its blocks for reuse.
    void clear()
    {
        for (std::vector<T> &block : m_blocks)
            block.clear();
        m_size = 0;
    }

    [[nodiscard]] const T &operator[](std::size_t i) const { return m_blocks[i >> kBlockShift][i & (kBlockSize - 1)]; }
    [[nodiscard]] T &operator[](std::size_t i) { return m_blocks[i >> kBlockShift][i & (kBlockSize - 1)]; }
    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] bool empty() const { return m_size == 0; }

private:
    std::vector<std::vector<T>> m_blocks;
    std::size_t m_size = 0;
};

} // namespace core
