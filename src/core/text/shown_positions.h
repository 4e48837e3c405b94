#pragma once
// Where each unit of a block's text stands in the same block as laid out for the screen,
// whose text may hold more: a list marker before a line, a picture's placeholder, the marks
// where frames and tables begin and end, lines and cells the text leaves out. Lines of the
// text are found in order among the lines of the laid-out text, and within a line unit by
// unit, so a match found in the text can be drawn where it shows. Both texts are UTF-16; a
// line ends at a line feed, a paragraph or line separator or a frame's mark (U+FDD0,
// U+FDD1), and a no-break space stands for a space. A line the laid-out text does not hold
// keeps its place in the next line, never past the end. Pure.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace core {

class ShownPositions
{
public:
    ShownPositions(std::u16string_view text, std::u16string_view shown);

    // The position in the laid-out text of the text's unit `offset` (its size for the end).
    [[nodiscard]] std::size_t at(std::size_t offset) const;

private:
    struct Line {
        std::size_t textBegin = 0, shownBegin = 0;
        std::vector<std::size_t> units; // where each unit and the line's end stand; empty when in a row from shownBegin
    };
    std::vector<Line> m_lines;
    std::size_t m_shownSize = 0;
};

} // namespace core
