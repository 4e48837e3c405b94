// Storage for many short texts in a few large blocks. One text at a time is
// open for appending; a committed text never moves, so its reference stays
// valid for the store's lifetime. Not thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct TextRef
{
    std::uint64_t location = 0; // block index in the high bits, offset in the low 40
    std::uint32_t length = 0;
};

class TextChunks
{
public:
    static constexpr std::size_t kBlockBytes = std::size_t{4} << 20;
    static constexpr std::size_t kFirstBlockBytes = std::size_t{16} << 10;
    static constexpr std::uint64_t kMaxTextBytes = 0xFFFFFFF0u; // lengths above are tags

    void append(const char *data, std::size_t size)
    {
        if (size == 0)
            return;
        if (m_used + size > m_capacity)
            grow(size);
        std::char_traits<char>::copy(m_block + m_used, data, size);
        m_used += size;
    }
    void append(char c) { append(&c, 1); }

    [[nodiscard]] std::string_view openText() const { return {m_block + m_start, m_used - m_start}; }
    void dropLastByte() { --m_used; }
    void discardOpen() { m_used = m_start; }
    // Closes the open text; false when it is too long for a reference.
    [[nodiscard]] bool commit(TextRef &ref);

    [[nodiscard]] std::string_view view(TextRef ref) const;

private:
    static constexpr int kOffsetBits = 40;

    void grow(std::size_t extra);

    std::vector<std::unique_ptr<char[]>> m_blocks;
    char *m_block = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
    std::size_t m_start = 0;
};

} // namespace core
