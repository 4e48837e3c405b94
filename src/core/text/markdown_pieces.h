#pragma once
// Where the Markdown view cuts a long block into pieces. The view lays out a block at once on
// the interface thread, and text that offers no place to wrap lays out in time that grows
// with the square of its length: a paragraph of megabytes would stop the window for minutes.
// Pieces of a few thousand bytes each take a few milliseconds at any zoom. Pure; any thread.
#include "core/text/markdown_document.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace core {

inline constexpr std::uint32_t kMarkdownPieceBytes = 4096;

// Offsets in the document's text where the block's second, third, ... piece begins; empty
// when the block is short enough to stay whole. A piece ends after the last line break in
// its second half, else after the last space there, else where a run of another style
// begins there, else at the limit, but never inside a character's UTF-8 bytes. A table cell
// is not cut: tables are cut between rows instead.
[[nodiscard]] std::vector<std::uint32_t> markdownPieceStarts(const MarkdownDocument &document, const MarkdownBlock &block,
                                                             std::uint32_t limit = kMarkdownPieceBytes);

inline constexpr std::uint32_t kMarkdownTablePieceRows = 64;

// The cells, as indices of blocks, where the second, third, ... piece of the table whose
// cells are blocks first to end begins: a piece ends after the row that brings it to `rows`
// rows or past `limit` bytes of text. Every row has the table's count of cells.
[[nodiscard]] std::vector<std::size_t> markdownTablePieceStarts(const MarkdownDocument &document, std::size_t first,
                                                                std::size_t end, std::uint32_t rows = kMarkdownTablePieceRows,
                                                                std::uint32_t limit = kMarkdownPieceBytes);

} // namespace core
