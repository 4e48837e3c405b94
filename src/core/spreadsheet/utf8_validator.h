// Strict UTF-8 checking of a byte stream that arrives in blocks.
// Rejects overlong forms, surrogates, code points above U+10FFFF and
// sequences cut off at the end of the stream. Not thread-safe; one per stream.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace core {

class Utf8Validator
{
public:
    // Checks the next block. Returns false once an invalid sequence is seen.
    bool feed(std::string_view block);
    // Ends the stream; false when it ended inside a sequence.
    bool finish();

    // Stream offset of the first byte of the first invalid sequence.
    [[nodiscard]] std::optional<std::uint64_t> errorOffset() const { return m_errorOffset; }

private:
    bool fail(std::uint64_t offset);

    std::uint64_t m_offset = 0;       // bytes seen before the current block
    std::uint64_t m_sequenceStart = 0;
    std::uint32_t m_codePoint = 0;
    int m_needed = 0;                 // continuation bytes still expected
    int m_length = 0;                 // length of the current sequence
    std::optional<std::uint64_t> m_errorOffset;
};

} // namespace core
