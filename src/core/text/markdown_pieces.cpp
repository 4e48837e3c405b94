/*
 * Chooses where a long block or table is cut so that no piece grows far past its limit. A block is
 * walked one window at a time, trying ever weaker cutting places in the window's second half; a
 * table is walked cell by cell, with a cut considered after each row. Both return just the starts
 * after the first, so an empty result means one whole piece.
 */
#include "core/text/markdown_pieces.h"

#include <algorithm>

namespace core {
namespace {

bool continuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The last offset in (low, high] right after `wanted`, or 0.
std::uint32_t afterLast(const std::string &text, std::uint32_t low, std::uint32_t high, char wanted)
{
    for (std::uint32_t i = high; i > low; --i)
        if (text[i - 1] == wanted)
            return i;
    return 0;
}

// The last start of a run in (low, high], or 0.
std::uint32_t lastRunStart(const MarkdownDocument &document, const MarkdownBlock &block, std::uint32_t low,
                           std::uint32_t high)
{
    const auto first = document.runs.begin() + block.runBegin, end = document.runs.begin() + block.runEnd;
    // The search relies on the block's runs being sorted by begin; the run before the one found is
    // the last that starts at or before high.
    const auto after = std::upper_bound(first, end, high, [](std::uint32_t at, const MarkdownRun &run) { return at < run.begin; });
    if (after == first)
        return 0;
    const std::uint32_t start = std::prev(after)->begin;
    return start > low ? start : 0;
}

} // namespace

std::vector<std::uint32_t> markdownPieceStarts(const MarkdownDocument &document, const MarkdownBlock &block,
                                               std::uint32_t limit)
{
    std::vector<std::uint32_t> starts;
    if (block.kind == MarkdownBlockKind::TableCell)
        return starts;
    // In valid UTF-8 the hard end backs off at most 3 bytes, so with a limit of 8 it stays at
    // start + 5 or later, above low at start + 4.
    limit = std::max<std::uint32_t>(limit, 8);
    const std::string &text = document.text;
    std::uint32_t start = block.textBegin;
    while (block.textEnd - start > limit) {
        std::uint32_t hard = start + limit;
        while (hard > start + 1 && continuesCharacter(text[hard]))
            --hard;
        const std::uint32_t low = start + limit / 2;
        // With start 0 and limit 4096 the window is (2048, 4096]: a line feed at 3000 gives a cut
        // at 3001. A cut is above low, so 0 can mean none found.
        std::uint32_t cut = afterLast(text, low, hard, '\n');
        if (!cut)
            cut = afterLast(text, low, hard, ' ');
        if (!cut)
            cut = lastRunStart(document, block, low, hard);
        if (!cut)
            cut = hard;
        starts.push_back(cut);
        start = cut;
    }
    return starts;
}

std::vector<std::size_t> markdownTablePieceStarts(const MarkdownDocument &document, std::size_t first, std::size_t end,
                                                  std::uint32_t rows, std::uint32_t limit)
{
    std::vector<std::size_t> starts;
    const auto &blocks = document.blocks;
    std::size_t pieceStart = first;
    for (std::size_t cell = first; cell < end; ++cell) {
        // Each row ends where the next begins.
        const bool rowEnds = cell + 1 == end || blocks[cell + 1].row != blocks[cell].row;
        if (!rowEnds || cell + 1 == end)
            continue;
        const std::uint32_t pieceRows = blocks[cell].row - blocks[pieceStart].row + 1;
        // With 64 rows and a piece starting at row 0, the end of row 63 gives 63 - 0 + 1 = 64 and
        // cuts there.
        if (pieceRows >= rows || blocks[cell].textEnd - blocks[pieceStart].textBegin > limit) {
            starts.push_back(cell + 1);
            pieceStart = cell + 1;
        }
    }
    return starts;
}

} // namespace core
