#include "core/table/text_advances.h"

#include "core/table/text_ruler.h"

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>

namespace core {

// What one font's advances have been found to be, shared by the threads that measure with it.
class AdvanceCache
{
public:
    static constexpr std::size_t kPageSize = 256;
    static constexpr std::size_t kPages = 0x110000 / kPageSize;
    // Texts kept with their layout; past this many bytes, new texts are laid out every time.
    static constexpr std::size_t kTextBytes = std::size_t{32} << 20;

    ~AdvanceCache()
    {
        for (auto &page : m_pages)
            delete[] page.load(std::memory_order_relaxed);
    }

    // The character's stored advance, or a negative value.
    [[nodiscard]] float character(char32_t c) const
    {
        const std::atomic<float> *page = m_pages[c / kPageSize].load(std::memory_order_acquire);
        return page ? page[c % kPageSize].load(std::memory_order_relaxed) : -1.0f;
    }
    void storeCharacter(char32_t c, float advance)
    {
        std::atomic<float> *page = m_pages[c / kPageSize].load(std::memory_order_acquire);
        if (!page) {
            auto *fresh = new std::atomic<float>[kPageSize];
            for (std::size_t i = 0; i < kPageSize; ++i)
                fresh[i].store(-1.0f, std::memory_order_relaxed);
            // Another thread may have made the page meanwhile; its page stays.
            if (m_pages[c / kPageSize].compare_exchange_strong(page, fresh, std::memory_order_acq_rel))
                page = fresh;
            else
                delete[] fresh;
        }
        page[c % kPageSize].store(advance, std::memory_order_relaxed);
    }

    [[nodiscard]] bool text(std::string_view utf8, double &width) const
    {
        const std::size_t hash = std::hash<std::string_view>{}(utf8);
        const Shard &shard = m_shards[hash % kShards];
        const std::lock_guard lock(shard.mutex);
        const auto it = shard.texts.find(utf8);
        if (it == shard.texts.end())
            return false;
        width = it->second;
        return true;
    }
    void storeText(std::string_view utf8, double width)
    {
        const std::size_t hash = std::hash<std::string_view>{}(utf8);
        Shard &shard = m_shards[hash % kShards];
        const std::lock_guard lock(shard.mutex);
        if (shard.bytes + utf8.size() > kTextBytes / kShards)
            return;
        if (shard.texts.emplace(std::string(utf8), width).second)
            shard.bytes += utf8.size() + sizeof(std::string) + sizeof(double);
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Apart, so that threads measuring at once seldom wait for each other.
    static constexpr std::size_t kShards = 16;
    struct Shard {
        mutable std::mutex mutex;
        std::unordered_map<std::string, double, Hash, std::equal_to<>> texts;
        std::size_t bytes = 0;
    };
    std::array<std::atomic<std::atomic<float> *>, kPages> m_pages{};
    std::array<Shard, kShards> m_shards;
};

TextAdvances::TextAdvances() : m_cache(std::make_shared<AdvanceCache>()) {}

double TextAdvances::character(char32_t codePoint, std::string_view utf8) const
{
    if (codePoint < 128)
        return ascii[codePoint];
    const float known = m_cache->character(codePoint);
    if (known >= 0)
        return known;
    const double advance = other ? other(utf8) : 0.0;
    m_cache->storeCharacter(codePoint, float(advance));
    return advance;
}

double TextAdvances::shaped(std::string_view utf8) const
{
    double width = 0;
    if (m_cache->text(utf8, width))
        return width;
    width = other ? other(utf8) : 0.0;
    m_cache->storeText(utf8, width);
    return width;
}

double TextAdvances::measure(std::string_view utf8) const
{
    // A font's own layout of a huge text is slow and overflows past some 33 million pixels.
    if (utf8.size() > kLongTextBytes)
        return sumOfAdvances(utf8, *this);
    // Shaping never reaches across a space, so a word that needs it is laid out alone, with the
    // spaces after it, which the layout gives the word's script: words repeat far more often
    // than whole texts.
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto isSpace = [](unsigned char b) { return b == ' ' || b == '\t' || b == '\n' || b == '\r'; };
    double width = 0, segmentWidth = 0;
    std::size_t segmentStart = 0, at = 0;
    bool hasWord = false, inSpaces = false, needsLayout = false;
    const auto closeSegment = [&](std::size_t end) {
        width += needsLayout ? shaped(utf8.substr(segmentStart, end - segmentStart)) : segmentWidth;
        segmentWidth = 0;
        segmentStart = end;
        hasWord = inSpaces = needsLayout = false;
    };
    while (at < utf8.size()) {
        const unsigned char b = bytes[at];
        if (b < 0x80 && isSpace(b)) {
            segmentWidth += ascii[b];
            inSpaces = true;
            ++at;
            continue;
        }
        if (inSpaces && hasWord)
            closeSegment(at);
        hasWord = true;
        if (b < 0x80) {
            segmentWidth += ascii[b];
            ++at;
            continue;
        }
        const std::size_t start = at;
        const long c = decodeUtf8(utf8, at);
        if (c < 0)
            return shaped(utf8); // as the layout reads the malformed bytes
        if (needsLayout)
            continue;
        if (needsShaping(char32_t(c)))
            needsLayout = true;
        else
            segmentWidth += character(char32_t(c), utf8.substr(start, at - start));
    }
    closeSegment(utf8.size());
    return width;
}

bool TextAdvances::digitsOfOneWidth() const
{
    for (char c = '1'; c <= '9'; ++c)
        if (ascii[std::size_t(c)] != ascii['0'])
            return false;
    return true;
}

bool needsShaping(char32_t c)
{
    struct Range {
        char32_t first, last;
    };
    // Ordered; blocks whose letters join, reorder or stack, and marks that sit on a neighbour.
    static constexpr Range kRanges[] = {
        {0x00AD, 0x00AD}, // soft hyphen
        {0x0300, 0x036F}, // combining marks
        {0x0483, 0x0489}, // Cyrillic combining marks
        {0x0591, 0x08FF}, // Hebrew, Arabic, Syriac, Thaana, NKo, Samaritan, Mandaic
        {0x0900, 0x0DFF}, // Indic scripts and Sinhala
        {0x0E00, 0x0FFF}, // Thai, Lao, Tibetan
        {0x1000, 0x109F}, // Myanmar
        {0x1100, 0x11FF}, // conjoining Hangul jamo
        {0x1700, 0x1CFF}, // Philippine scripts, Khmer, Mongolian and other South-East Asian scripts
        {0x1DC0, 0x1DFF}, // combining marks
        {0x200B, 0x200F}, // zero-width spaces, joiners and direction marks
        {0x2028, 0x202E}, // line and paragraph separators, embeddings
        {0x2060, 0x206F}, // invisible operators and isolates
        {0x20D0, 0x20FF}, // combining marks for symbols
        {0x302A, 0x302F}, // ideographic tone marks
        {0x3099, 0x309A}, // kana voicing marks
        {0xA800, 0xABFF}, // further Indic and South-East Asian scripts, jamo extensions
        {0xD7B0, 0xD7FF}, // jamo extensions
        {0xFB1D, 0xFDFF}, // Hebrew and Arabic presentation forms
        {0xFE00, 0xFE0F}, // variation selectors
        {0xFE20, 0xFE2F}, // combining half marks
        {0xFE70, 0xFEFF}, // Arabic presentation forms, byte order mark
        {0x10000, 0x1FFFF},   // historic scripts, emoji and their sequences
        {0x40000, 0x10FFFF},   // tags, variation selectors, private use
    };
    if (c < 0x00AD)
        return false;
    for (const Range &range : kRanges) {
        if (c < range.first)
            return false;
        if (c <= range.last)
            return true;
    }
    return false;
}

long decodeUtf8(std::string_view text, std::size_t &at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return text[at++];
    std::size_t length = 0;
    char32_t c = 0, least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        ++at;
        return -1;
    }
    if (text.size() - at < length) {
        ++at;
        return -1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return -1;
        }
        c = c << 6 | (byte(at + i) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++at;
        return -1;
    }
    at += length;
    return long(c);
}

} // namespace core
