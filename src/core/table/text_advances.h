#pragma once
// How wide texts are in one font, for measuring and slicing table cells on any thread.
// ASCII comes from a flat table. Any other character is asked of the font once and kept,
// which is exact wherever the font lays characters side by side; a word with characters
// that must be shaped together (joining and Indic scripts, combining marks, emoji
// sequences) is laid out whole, once per distinct word. Copies share what was learnt.
#include <array>
#include <functional>
#include <memory>
#include <string_view>

namespace core {

class AdvanceCache;

struct TextAdvances {
    TextAdvances();

    std::array<float, 128> ascii{};                 // control characters measure as a space
    std::function<double(std::string_view)> other; // the font's full layout; called from any thread

    // Short texts character by character; long ones as the sum of their characters' advances.
    [[nodiscard]] double measure(std::string_view utf8) const;
    // One character's advance (its UTF-8 bytes), as the font gives it alone.
    [[nodiscard]] double character(char32_t codePoint, std::string_view utf8) const;
    // The font's layout of the whole text, kept for the next time it is asked.
    [[nodiscard]] double shaped(std::string_view utf8) const;
    // True when the ten digits have one advance, so a number's width follows from its length.
    [[nodiscard]] bool digitsOfOneWidth() const;

private:
    std::shared_ptr<AdvanceCache> m_cache;
};

// Characters whose look depends on their neighbours, so that they are measured in their text.
[[nodiscard]] bool needsShaping(char32_t codePoint);

// The code point of the UTF-8 character at `at`, moving `at` past it; nullopt-like -1 for a
// malformed sequence (then `at` moves one byte).
[[nodiscard]] long decodeUtf8(std::string_view text, std::size_t &at);

} // namespace core
