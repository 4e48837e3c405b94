#include "core/spreadsheet/text_chunks.h"

#include <algorithm>
#include <cstring>

namespace core {

void TextChunks::grow(std::size_t extra)
{
    // The open text moves to the new block so that it stays contiguous.
    const std::size_t openSize = m_used - m_start;
    // Blocks double up to their full size, so that a small file costs little.
    const std::size_t next = m_capacity == 0 ? kFirstBlockBytes : std::min(kBlockBytes, 2 * m_capacity);
    const std::size_t capacity = std::max(next, 2 * (openSize + extra));
    auto block = std::make_unique_for_overwrite<char[]>(capacity);
    if (openSize)
        std::memcpy(block.get(), m_block + m_start, openSize);
    if (m_start == 0 && !m_blocks.empty())
        m_blocks.back() = std::move(block); // the old block held only the open text
    else
        m_blocks.push_back(std::move(block));
    m_block = m_blocks.back().get();
    m_capacity = capacity;
    m_start = 0;
    m_used = openSize;
}

bool TextChunks::commit(TextRef &ref)
{
    const std::size_t length = m_used - m_start;
    if (length > kMaxTextBytes)
        return false;
    ref.location = (std::uint64_t(m_blocks.empty() ? 0 : m_blocks.size() - 1) << kOffsetBits) | m_start;
    ref.length = static_cast<std::uint32_t>(length);
    m_start = m_used;
    return true;
}

std::string_view TextChunks::view(TextRef ref) const
{
    if (ref.length == 0)
        return {};
    const std::size_t block = ref.location >> kOffsetBits;
    const std::size_t offset = ref.location & ((std::uint64_t{1} << kOffsetBits) - 1);
    return {m_blocks[block].get() + offset, ref.length};
}

} // namespace core
