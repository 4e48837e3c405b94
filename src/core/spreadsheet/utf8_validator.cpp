/*
 * Checks UTF-8 with a small state machine kept in the members, so a sequence may start in one
 * block and end in the next. feed() takes the blocks in stream order, and finish() must follow the
 * last one to catch a sequence left open. The first error is kept, and from then on both return
 * false.
 */
#include "core/spreadsheet/utf8_validator.h"

#include <cstring>

namespace core {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

bool isAsciiWord(const unsigned char *p)
{
    std::uint64_t word;
    // Copied rather than read through a cast pointer, because p can have any alignment.
    std::memcpy(&word, p, sizeof word);
    return (word & kHighBits) == 0;
}

} // namespace

bool Utf8Validator::fail(std::uint64_t offset)
{
    m_errorOffset = offset;
    return false;
}

bool Utf8Validator::feed(std::string_view block)
{
    // Tests whether an offset is present, not its value: an error at offset 0 counts too.
    if (m_errorOffset)
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(block.data());
    const std::size_t n = block.size();
    std::size_t i = 0;
    while (i < n) {
        if (m_needed == 0) {
            while (i + 8 <= n && isAsciiWord(p + i))
                i += 8;
            if (i >= n)
                break;
            const unsigned char b = p[i];
            if (b < 0x80) {
                ++i;
                continue;
            }
            m_sequenceStart = m_offset + i;
            // C0 and C1 are left out because they could only start overlong forms of ASCII.
            if (b >= 0xC2 && b <= 0xDF) {
                m_needed = 1;
                m_codePoint = b & 0x1F;
            } else if (b >= 0xE0 && b <= 0xEF) {
                m_needed = 2;
                m_codePoint = b & 0x0F;
            } else if (b >= 0xF0 && b <= 0xF4) {
                m_needed = 3;
                m_codePoint = b & 0x07;
            } else {
                return fail(m_sequenceStart);
            }
            m_length = m_needed + 1;
            ++i;
            continue;
        }
        const unsigned char b = p[i];
        if ((b & 0xC0) != 0x80)
            return fail(m_sequenceStart);
        m_codePoint = (m_codePoint << 6) | (b & 0x3F);
        --m_needed;
        ++i;
        // Overlong and out-of-range forms show after the second byte.
        if (m_length - m_needed == 2) {
            // The bits so far, without the final 6 or 12. E0 80 gives 0, below 0x20; ED A0 gives
            // 0x360, a surrogate; F4 90 gives 0x110, above 0x10F.
            const std::uint32_t partial = m_codePoint;
            if (m_length == 3 && (partial < 0x20 || (partial >= 0x360 && partial < 0x380)))
                return fail(m_sequenceStart);  // overlong, or a surrogate D800-DFFF
            if (m_length == 4 && (partial < 0x10 || partial > 0x10F))
                return fail(m_sequenceStart);
        }
    }
    m_offset += n;
    return true;
}

bool Utf8Validator::finish()
{
    if (m_errorOffset)
        return false;
    if (m_needed != 0)
        return fail(m_sequenceStart);
    return true;
}

} // namespace core
