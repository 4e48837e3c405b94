// The Markdown document builder on any text. The view indexes the text with the runs', blocks'
// and pictures' offsets without checking them, so every one must lie inside what it points into;
// and it draws pictures at the size their address gives. It cuts long blocks into pieces, each
// within its block, short and beginning at a character, and long tables between rows.
#include "core/text/markdown_document.h"
#include "core/text/markdown_pieces.h"
#include "core/text/text_view_rules.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool sane(const core::MarkdownDocument &document)
{
    const std::size_t size = document.text.size();
    std::size_t end = 0;
    for (const core::MarkdownRun &run : document.runs) {
        if (run.begin < end || run.length > size || run.begin > size - run.length)
            return false;
        end = run.begin + run.length;
    }
    end = 0;
    std::size_t runEnd = 0;
    for (const core::MarkdownBlock &block : document.blocks) {
        if (block.textBegin < end || block.textEnd < block.textBegin || block.textEnd > size)
            return false;
        if (block.runBegin != runEnd || block.runEnd < block.runBegin || block.runEnd > document.runs.size())
            return false;
        for (std::size_t r = block.runBegin; r < block.runEnd; ++r) {
            const core::MarkdownRun &run = document.runs[r];
            if (run.begin < block.textBegin || run.begin + run.length > block.textEnd)
                return false;
        }
        if (block.kind == core::MarkdownBlockKind::Heading && (block.headingLevel < 1 || block.headingLevel > 6))
            return false;
        if (block.kind == core::MarkdownBlockKind::TableCell && (block.table < 0 || block.table >= document.tableCount))
            return false;
        end = block.textEnd;
        runEnd = block.runEnd;
    }
    // The blocks' runs follow one another and take in every run.
    if (runEnd != document.runs.size())
        return false;
    for (const core::MarkdownImage &image : document.images) {
        if (image.block >= document.blocks.size())
            return false;
        const core::MarkdownBlock &block = document.blocks[image.block];
        if (image.at < block.textBegin || image.at > block.textEnd)
            return false;
    }
    return true;
}

// A picture's address as the view reads it: a "#WxH" suffix is a size to draw at, and all else
// is the address.
bool sane(const core::MarkdownImage &image)
{
    const core::MarkdownImageAddress address = core::readMarkdownImage(image.address);
    if (address.width.has_value() != address.height.has_value())
        return false;
    if (!address.width)
        return address.address == image.address;
    const auto drawable = [](double side) { return std::isfinite(side) && side > 0; };
    return drawable(*address.width) && drawable(*address.height) && image.address.starts_with(address.address + '#');
}

// Pieces of at most 64 bytes, so that short inputs are cut too.
bool sanePieces(const core::MarkdownDocument &document, const core::MarkdownBlock &block)
{
    const std::vector<std::uint32_t> starts = core::markdownPieceStarts(document, block, 64);
    if (block.kind == core::MarkdownBlockKind::TableCell)
        return starts.empty();
    std::uint32_t from = block.textBegin;
    for (std::size_t i = 0; i <= starts.size(); ++i) {
        const std::uint32_t end = i < starts.size() ? starts[i] : block.textEnd;
        if (end < from || end - from > 64 || (i < starts.size() && end == from))
            return false;
        if (end < document.text.size() && (static_cast<unsigned char>(document.text[end]) & 0xC0) == 0x80 &&
            i < starts.size())
            return false;
        from = end;
    }
    return true;
}

// Tables in pieces of at most 2 rows, each beginning a row.
bool saneTablePieces(const core::MarkdownDocument &document)
{
    const auto &blocks = document.blocks;
    for (std::size_t first = 0; first < blocks.size();) {
        std::size_t end = first + 1;
        if (blocks[first].kind == core::MarkdownBlockKind::TableCell)
            while (end < blocks.size() && blocks[end].kind == core::MarkdownBlockKind::TableCell && blocks[end].table == blocks[first].table)
                ++end;
        std::size_t from = first;
        std::vector<std::size_t> starts = blocks[first].kind == core::MarkdownBlockKind::TableCell
                                              ? core::markdownTablePieceStarts(document, first, end, 2, 64)
                                              : std::vector<std::size_t>{};
        starts.push_back(end);
        for (const std::size_t start : starts) {
            if (start <= from || start > end || blocks[start - 1].row - blocks[from].row > 1 ||
                (start < end && blocks[start].column != 0))
                return false;
            from = start;
        }
        first = end;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const core::MarkdownDocument document =
        core::parseMarkdown(std::string(reinterpret_cast<const char *>(data), size));
    if (!sane(document))
        std::abort();
    for (const core::MarkdownBlock &block : document.blocks) {
        (void)core::markerText(block);
        if (!sanePieces(document, block))
            std::abort();
    }
    if (!saneTablePieces(document))
        std::abort();
    for (const core::MarkdownImage &image : document.images)
        if (!sane(image))
            std::abort();
    return 0;
}
