#pragma once
// A parsed Markdown document as blocks for the long text view: each paragraph, heading,
// code block, rule or whole table is one block and one small document, so that a 20 MB
// document shows its first screen at once, each table costs the same however many come
// before it, and a selection stays within one block. A block of more than a few thousand
// bytes, or a table of more than a few dozen rows, is cut into pieces that follow one
// another (see markdown_pieces.h), so that none takes long to lay out: a selection then
// stays within one piece. A block of raw HTML is rendered by the HTML body's rules, cut into
// pieces as an HTML document is; one that shows nothing takes no space. Pictures other than
// the network's are read ahead, with the document, and laying out never reads a file.
#include "core/text/html_pieces.h"
#include "core/text/markdown_document.h"
#include "view/doc/text/markdown_image_loader.h"
#include "view/doc/text/markdown_text_document.h"
#include "view/doc/text/text_block_source.h"

#include <QHash>
#include <QImage>

#include <unordered_map>
#include <vector>

class MarkdownBlockSource : public TextBlockSource
{
public:
    // Any thread.
    explicit MarkdownBlockSource(std::shared_ptr<const core::MarkdownDocument> markdown, MarkdownPictures pictures = {});

    // Where network pictures come from; without it they take no space.
    void setNetworkPictures(NetworkPictureLookup lookup) { m_network = std::move(lookup); }

    [[nodiscard]] std::size_t count() const override { return m_pieces.size(); }
    [[nodiscard]] std::unique_ptr<QTextDocument> document(std::size_t block, double scale) const override;
    [[nodiscard]] double estimatedHeight(std::size_t block, double lineHeight, double charactersPerLine) const override;
    [[nodiscard]] bool keepsLines(std::size_t block) const override;
    [[nodiscard]] bool selectionCrossesBlocks() const override { return false; }
    [[nodiscard]] QString text(std::size_t block) const override;
    [[nodiscard]] std::vector<std::size_t> blocksShowing(const QUrl &address) const override;
    // Nothing between the pieces of one parsed block: the text goes on.
    [[nodiscard]] QString separatorAfter(std::size_t block) const override;

private:
    struct Piece {
        std::size_t first = 0, end = 0;   // parsed blocks: one, or rows of a table
        std::uint32_t from = 0, to = 0;   // bytes of the text
        int html = -1;                    // for a block of raw HTML, the piece of it
    };
    void addHtml(std::size_t block);
    [[nodiscard]] bool isCut(const Piece &piece) const;
    [[nodiscard]] QImage htmlPicture(const QString &source) const;
    [[nodiscard]] const core::HtmlPiece &htmlPiece(const Piece &piece) const;

    std::shared_ptr<const core::MarkdownDocument> m_markdown;
    MarkdownPictures m_pictures;
    std::unordered_map<std::size_t, core::HtmlPieces> m_html; // by parsed block
    QHash<QString, QImage> m_htmlPictures;                     // data and asset pictures of the raw HTML
    NetworkPictureLookup m_network;
    std::vector<Piece> m_pieces;
};
