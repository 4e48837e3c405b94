/*
 * Strings become quoted JSON by way of a byte table that picks what to escape, and the writer
 * empties its buffer to the stream before a large block goes straight there.
 */
#include "json_writer.h"

#include <array>

namespace {

// Bytes from 0x80 up stay false, so UTF-8 sequences are copied unchanged.
constexpr std::array<bool, 256> kNeedsEscape = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = true;
    table['"'] = table['\\'] = true;
    return table;
}();

void appendEscaped(std::string &out, unsigned char c)
{
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
}

} // namespace

void appendJsonString(std::string &out, std::string_view text)
{
    out += '"';
    // Most texts need no escaping: copy the runs between escapes whole.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!kNeedsEscape[c])
            continue;
        out.append(text.data() + runStart, i - runStart);
        appendEscaped(out, c);
        runStart = i + 1;
    }
    out.append(text.data() + runStart, text.size() - runStart);
    out += '"';
}

void JsonWriter::write(std::string_view text)
{
    // Buffered text is older and must go first, or the block would overtake it.
    flush();
    std::fwrite(text.data(), 1, text.size(), m_out);
}

void JsonWriter::flush()
{
    if (!m_buffer.empty())
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out);
    m_buffer.clear();
}
