#pragma once
// An HTML text cut into pieces that each render on their own, so that the long text view can
// lay out only what is in sight and no piece costs the window more than a few milliseconds,
// however big or deep the document.
//
// Each piece is the body with the elements around its part opened again (an ordered list
// goes on counting), so the document's style sheets and inherited styles reach it as they
// would in the whole. Pieces end between blocks once they hold kHtmlPieceBytes, and anywhere,
// text included, once they hold kHtmlLongestPiece.
//
// Nesting is bounded before any renderer sees it: elements deeper than kHtmlMaxNesting, lists
// and quotes deeper than kHtmlMaxListNesting and tables deeper than kHtmlMaxTableNesting lose
// their tags but keep their content, blocks on lines of their own and cells apart by a space.
// Scripts, embedded objects, SVG and MathML are left out. Each piece gets the rules of the
// document's style elements (wherever they stand) that may reach one of its elements. Pure;
// any thread; linear in the input and in the size of the style sheets per piece.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

inline constexpr std::size_t kHtmlPieceBytes = 8 * 1024;
inline constexpr std::size_t kHtmlLongestPiece = 48 * 1024;
inline constexpr int kHtmlMaxNesting = 32;
inline constexpr int kHtmlMaxListNesting = 8;
inline constexpr int kHtmlMaxTableNesting = 3;

struct HtmlPiece {
    std::string styleSheet;            // the document's rules that may reach its elements
    std::string body;                  // "<body …>" and what it holds, closed
    std::string text;                  // as read: whitespace collapsed, blocks on lines of their own
    std::vector<std::string> pictures; // img sources in it, as written
};

struct HtmlPieces {
    std::string prologue; // the doctype and the html element's start tag
    std::vector<HtmlPiece> pieces;
    std::vector<std::pair<std::string, std::uint32_t>> anchors; // id or name, and its piece; by name

    // A whole document of its own for piece `index`.
    [[nodiscard]] std::string document(std::size_t index) const;
    // The piece holding the element of this id (or the link of this name), the first if several do.
    [[nodiscard]] std::optional<std::size_t> pieceOf(std::string_view anchor) const;
};

[[nodiscard]] HtmlPieces splitHtml(std::string_view html);

} // namespace core
