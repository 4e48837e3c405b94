#pragma once
// Where the characters of one long line of text lie along x, so that a table can lay out
// and draw only the part of a huge cell that is in view. Widths are sums of character
// advances in double precision, so they never overflow however long the text is.
#include "core/table/text_advances.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace core {

// Texts longer than this are measured and drawn by slices.
inline constexpr std::size_t kLongTextBytes = 4096;

class TextRuler
{
public:
    struct Slice {
        std::size_t begin = 0, end = 0; // bytes of the text, on character boundaries
        double x = 0;                   // where `begin` starts, from the text's start
    };

    // Walks the text once. The text must outlive the ruler.
    TextRuler(std::string_view utf8, const TextAdvances &advances);

    [[nodiscard]] double width() const { return m_width; }
    // The characters that reach into [from, to) along x, whole characters only.
    [[nodiscard]] Slice visible(double from, double to) const;

private:
    struct Mark {
        std::size_t byte;
        double x;
    };
    static constexpr std::size_t kMarkBytes = 1024;

    std::string_view m_text;
    const TextAdvances *m_advances;
    std::vector<Mark> m_marks; // one about every kMarkBytes bytes, the first at 0
    double m_width = 0;
};

// Width of a text as the sum of its characters' advances; for long texts, where a font's
// own layout is slow and may overflow.
[[nodiscard]] double sumOfAdvances(std::string_view utf8, const TextAdvances &advances);

} // namespace core
