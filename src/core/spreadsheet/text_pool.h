// Texts numbered from 1 in one growing buffer; id 0 is the empty text.
// Used while a workbook is decoded. Not thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class TextPool
{
public:
    TextPool() : m_starts{0, 0} {}

    // The buffer to append the next text to; close it with commit().
    [[nodiscard]] std::string &open() { return m_text; }
    std::uint32_t commit()
    {
        m_starts.push_back(m_text.size());
        return static_cast<std::uint32_t>(m_starts.size() - 2);
    }
    std::uint32_t add(std::string_view text)
    {
        m_text += text;
        return commit();
    }

    [[nodiscard]] std::string_view view(std::uint32_t id) const
    {
        return std::string_view(m_text).substr(m_starts[id], m_starts[id + 1] - m_starts[id]);
    }
    [[nodiscard]] std::size_t count() const { return m_starts.size() - 1; }
    [[nodiscard]] std::size_t byteCount() const { return m_text.size(); }

private:
    std::string m_text;
    std::vector<std::uint64_t> m_starts; // text i spans [m_starts[i], m_starts[i + 1])
};

} // namespace core
