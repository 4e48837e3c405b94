#pragma once
// Parsed Markdown blocks as a text document at a base size of 14 x scale pixels: headings
// in proportion, inline code in a monospace face, links in the link style, code blocks in
// a monospace box with an inner margin of 8, tables as tables, quotes behind a bar for
// each level, list markers hanging in the indent so that wrapped lines align with the
// item's text. Interface thread (fonts).
#include "core/text/markdown_document.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QTextDocument;
class MarkdownPictures;

// A picture from the network by its address, or a null image while it is not (or cannot be) there.
using NetworkPictureLookup = std::function<QImage(const QString &address)>;

// Where the pictures come from; without a source, its pictures take no space.
struct MarkdownPictureSources {
    const MarkdownPictures *read = nullptr; // local files, assets and data addresses, read ahead
    NetworkPictureLookup network;
};

// Blocks first to end (not including) alone, as the long text view shows them piece by piece.
[[nodiscard]] std::unique_ptr<QTextDocument> buildMarkdownBlocksDocument(const core::MarkdownDocument &markdown,
                                                                         double scale, std::size_t first, std::size_t end,
                                                                         const MarkdownPictureSources &pictures = {});

// The text from `from` to `to` of block `block` alone: one piece of a long block cut for the
// view (see markdownPieceStarts). Only the piece that begins the block shows its list marker,
// and only the one that ends it has the gap below it, so that the pieces follow one another
// as the lines of one block would.
[[nodiscard]] std::unique_ptr<QTextDocument> buildMarkdownPieceDocument(const core::MarkdownDocument &markdown,
                                                                        double scale, std::size_t block, std::uint32_t from,
                                                                        std::uint32_t to,
                                                                        const MarkdownPictureSources &pictures = {});

// Heading sizes as factors of the base size, levels 1 to 6, and their weights.
[[nodiscard]] double headingSizeFactor(int level);
[[nodiscard]] int headingWeight(int level);
