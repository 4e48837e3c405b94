/*
 * Stores texts as bytes in shared blocks, with m_ends recording where each one ends. A text
 * gathers in m_open until commit copies it into a block and gives it the next id.
 */
#include "core/spreadsheet/text_pool.h"

#include <cstring>

namespace core {

TextPool::TextPool(const TextPool &other) : TextPool()
{
    m_ends.reserve(other.m_ends.size());
    // Adding in id order from 1 gives each text the same id as in the source.
    for (std::uint32_t id = 1; id + 1 < other.m_ends.size(); ++id)
        add(other.view(id));
    m_open = other.m_open;
}

TextPool &TextPool::operator=(const TextPool &other)
{
    if (this != &other)
        *this = TextPool(other);
    return *this;
}

std::uint32_t TextPool::commit()
{
    const std::uint64_t length = m_open.size();
    std::uint64_t end = m_ends.back();
    if (length > 0) {
        const std::uint64_t start = startOf(end, length);
        end = start + length;
        // A block, or one allocation spanning several slots for a text longer than a block.
        const std::uint64_t slotsNeeded = (end + kBlockMask) >> kBlockShift;
        if (slotsNeeded > m_slots.size()) {
            const std::uint64_t count = slotsNeeded - m_slots.size();
            m_blocks.push_back(std::make_unique_for_overwrite<char[]>(count * kBlockBytes));
            for (std::uint64_t i = 0; i < count; ++i)
                m_slots.push_back(m_blocks.back().get() + i * kBlockBytes);
        }
        std::memcpy(m_slots[start >> kBlockShift] + (start & kBlockMask), m_open.data(), length);
        m_bytes += length;
        m_open.clear();
    }
    // An empty text repeats the previous end, so it takes an id but no bytes.
    m_ends.push_back(end);
    return static_cast<std::uint32_t>(m_ends.size() - 2);
}

// Id 0 counts towards keep: truncate(3) leaves ids 0 to 2. Blocks stay allocated, and later
// commits continue from the last kept end.
void TextPool::truncate(std::size_t keep)
{
    m_open.clear();
    if (keep + 1 >= m_ends.size())
        return;
    m_ends.resize(keep + 1);
    m_bytes = 0;
    for (std::uint32_t id = 1; id < keep; ++id)
        m_bytes += view(id).size();
}

} // namespace core
