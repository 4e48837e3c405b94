#pragma once
// A GitHub-flavoured Markdown text as a flat list of blocks with styled runs, made in one
// linear pass of md4c; the Markdown view lays it out. Pure data; built on any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

enum MarkdownStyle : std::uint16_t {
    kMarkdownEmphasis = 1 << 0,
    kMarkdownStrong = 1 << 1,
    kMarkdownCode = 1 << 2,   // inline code
    kMarkdownStrike = 1 << 3,
    kMarkdownLink = 1 << 4,   // drawn as a link; does nothing
    // From raw HTML tags in the text.
    kMarkdownUnderline = 1 << 5,
    kMarkdownSubscript = 1 << 6,
    kMarkdownSuperscript = 1 << 7,
};

struct MarkdownRun {
    std::uint32_t begin = 0, length = 0; // bytes of MarkdownDocument::text
    std::uint16_t style = 0;
};

struct MarkdownImage {
    std::uint32_t at = 0;  // offset in the text where the picture stands
    std::uint32_t block = 0; // the block it stands in: blocks may meet at the same offset
    std::string address;   // as written, with any "#WxH" suffix
    std::string alt;
    // An img element of raw HTML: shown by the HTML body's rules, at the size its attributes give (0: its own).
    bool html = false;
    double width = 0, height = 0;
};

enum class MarkdownBlockKind : std::uint8_t { Paragraph, Heading, Code, Rule, Html, TableCell };
enum class MarkdownMarker : std::uint8_t { None, Bullet, Number, Unchecked, Checked };
// A table column's alignment, from its delimiter row (":---", ":---:", "---:").
enum class CellAlignment : std::uint8_t { Default, Left, Center, Right };

struct MarkdownBlock {
    MarkdownBlockKind kind = MarkdownBlockKind::Paragraph;
    std::uint8_t headingLevel = 0; // 1 to 6
    std::uint8_t quoteDepth = 0;
    std::uint8_t listDepth = 0;
    // The marker of the list item this block begins, if it begins one.
    MarkdownMarker marker = MarkdownMarker::None;
    bool headingCell = false;
    CellAlignment cellAlignment = CellAlignment::Default;
    std::uint32_t markerNumber = 0;
    // Table cells: which table, row and column; the first row is the heading row.
    std::int32_t table = -1;
    std::uint32_t row = 0, column = 0;
    std::uint32_t textBegin = 0, textEnd = 0; // the block's bytes of the text
    std::uint32_t runBegin = 0, runEnd = 0;   // its runs
};

// "•", "3.", "☐", "☑", or empty.
[[nodiscard]] std::string markerText(const MarkdownBlock &block);

struct MarkdownDocument {
    std::string text;
    std::vector<MarkdownRun> runs;
    std::vector<MarkdownBlock> blocks;
    std::vector<MarkdownImage> images;
    int tableCount = 0;

    [[nodiscard]] std::string_view blockText(const MarkdownBlock &block) const
    {
        return std::string_view(text).substr(block.textBegin, block.textEnd - block.textBegin);
    }
};

// Every text is valid Markdown: this never fails. A soft line break becomes a space; code
// blocks keep their line breaks; entities are decoded. Raw HTML inside a paragraph is read for
// what a plain text can show (line breaks, emphasis, code, sub- and superscript, links,
// pictures); other tags and comments are dropped. Blocks of raw HTML keep their source. A string, not a view: md4c 0.4.8 reads
// the byte after the end of some texts, and only a string's terminator makes that byte ours.
[[nodiscard]] MarkdownDocument parseMarkdown(const std::string &utf8);

} // namespace core
