// Texts numbered from 1; id 0 is the empty text. Texts are kept in large
// blocks that are never moved or copied as the pool grows, so a pool of
// hundreds of megabytes costs its size once. Used while a workbook is
// decoded, then read-only; reads are safe from any thread once it is built.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class TextPool
{
public:
    TextPool() : m_ends{0, 0} {}
    TextPool(TextPool &&) noexcept = default;
    TextPool &operator=(TextPool &&) noexcept = default;
    // A copy holds the same texts under the same ids, in blocks of its own.
    TextPool(const TextPool &other);
    TextPool &operator=(const TextPool &other);

    // The buffer to append the next text to; close it with commit().
    [[nodiscard]] std::string &open() { return m_open; }
    std::uint32_t commit();
    std::uint32_t add(std::string_view text)
    {
        m_open += text;
        return commit();
    }

    [[nodiscard]] std::string_view view(std::uint32_t id) const
    {
        const std::uint64_t previousEnd = m_ends[id], end = m_ends[id + 1];
        if (end == previousEnd)
            return {};
        const std::uint64_t start = startOf(previousEnd, end - previousEnd);
        return {m_slots[start >> kBlockShift] + (start & kBlockMask), static_cast<std::size_t>(end - start)};
    }
    [[nodiscard]] std::size_t count() const { return m_ends.size() - 1; }
    // Drops every text committed after the first `keep` ids (and the open text).
    void truncate(std::size_t keep);
    // Bytes of text held, the open text included.
    [[nodiscard]] std::size_t byteCount() const { return m_bytes + m_open.size(); }

private:
    static constexpr unsigned kBlockShift = 22; // 4 MiB
    static constexpr std::uint64_t kBlockBytes = std::uint64_t{1} << kBlockShift;
    static constexpr std::uint64_t kBlockMask = kBlockBytes - 1;

    // A text starts where the previous one ended, unless it does not fit in the rest of
    // that block; then it starts at the next block, whose slots it may span.
    [[nodiscard]] static std::uint64_t startOf(std::uint64_t previousEnd, std::uint64_t length)
    {
        const std::uint64_t offset = previousEnd & kBlockMask;
        if (offset == 0 || length <= kBlockBytes - offset)
            return previousEnd;
        return previousEnd - offset + kBlockBytes;
    }

    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::vector<char *> m_slots;       // where each kBlockBytes of the offset space lies
    std::vector<std::uint64_t> m_ends; // text id ends at m_ends[id + 1], in the offset space
    std::size_t m_bytes = 0;
    std::string m_open;
};

} // namespace core
