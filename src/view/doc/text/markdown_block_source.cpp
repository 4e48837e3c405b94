/*
 * Flattens parsed Markdown blocks into a list of pieces and answers every query from the piece at
 * the given index. The constructor does all the cutting and decodes the pictures of raw HTML;
 * after that only the network lookup can be replaced. A piece covers a range of parsed blocks and
 * a byte range of the text, or, for raw HTML, points at one part of a split kept in m_html.
 * Building a document and reading its text both test for raw HTML first, then for a block cut into
 * parts, and otherwise take whole blocks.
 */
#include "view/doc/text/markdown_block_source.h"

#include "core/text/markdown_pieces.h"
#include "core/text/text_view_rules.h"
#include "view/doc/text/html_block_source.h"
#include "view/doc/text/html_text_document.h"

#include <QTextDocument>

namespace {
constexpr double kBlockGap = 8;
constexpr double kCellPadding = 13;
} // namespace

MarkdownBlockSource::MarkdownBlockSource(std::shared_ptr<const core::MarkdownDocument> markdown, MarkdownPictures pictures)
    : m_markdown(std::move(markdown)), m_pictures(std::move(pictures))
{
    const auto &blocks = m_markdown->blocks;
    for (std::size_t i = 0; i < blocks.size();) {
        std::size_t end = i + 1;
        if (blocks[i].kind == core::MarkdownBlockKind::Html) {
            addHtml(i);
            i = end;
            continue;
        }
        // Extends the range over the following cells of the same table. Two tables in a row have
        // different table values and so stay apart.
        if (blocks[i].kind == core::MarkdownBlockKind::TableCell)
            while (end < blocks.size() && blocks[end].kind == core::MarkdownBlockKind::TableCell &&
                   blocks[end].table == blocks[i].table)
                ++end;
        if (blocks[i].kind == core::MarkdownBlockKind::TableCell) {
            std::size_t first = i;
            // The starts are block indexes, and each one closes the piece before it. A table in
            // blocks 10 up to 40 with starts 20 and 30 gives 10 to 20 and 20 to 30 here, and 30 to
            // 40 after the loop, ends excluded. Without starts, the whole table is one piece.
            for (const std::size_t start : core::markdownTablePieceStarts(*m_markdown, i, end)) {
                m_pieces.push_back({first, start, blocks[first].textBegin, blocks[start - 1].textEnd});
                first = start;
            }
            m_pieces.push_back({first, end, blocks[first].textBegin, blocks[end - 1].textEnd});
        } else {
            // Here the starts are byte offsets into the whole text, and all pieces share the same
            // block range. A block of bytes 100 to 900 with a start at 500 becomes 100 to 500 and
            // 500 to 900.
            std::uint32_t from = blocks[i].textBegin;
            for (const std::uint32_t start : core::markdownPieceStarts(*m_markdown, blocks[i])) {
                m_pieces.push_back({i, end, from, start});
                from = start;
            }
            m_pieces.push_back({i, end, from, blocks[i].textEnd});
        }
        i = end;
    }
}

// Every piece gets the byte range of the whole block, because its own text is found in the split;
// separatorAfter therefore gives a line break after each. A split without pieces adds nothing to
// the list.
void MarkdownBlockSource::addHtml(std::size_t index)
{
    const core::MarkdownBlock &block = m_markdown->blocks[index];
    core::HtmlPieces html = core::splitHtml(m_markdown->blockText(block));
    for (std::size_t piece = 0; piece < html.pieces.size(); ++piece)
        m_pieces.push_back({index, index + 1, block.textBegin, block.textEnd, int(piece)});
    // Has to come before html is moved into the map. The picture map is shared by all raw HTML
    // blocks, so a picture repeated between them is decoded once.
    HtmlBlockSource::addOwnPictures(html, m_htmlPictures);
    if (!html.pieces.empty())
        m_html.emplace(index, std::move(html));
}

// Valid only for a piece whose html is 0 or more: addHtml stores a split for exactly those blocks,
// and at() throws for others.
const core::HtmlPiece &MarkdownBlockSource::htmlPiece(const Piece &piece) const
{
    return m_html.at(piece.first).pieces[std::size_t(piece.html)];
}

QImage MarkdownBlockSource::htmlPicture(const QString &source) const
{
    if (core::readHtmlImageSource(source.toStdString()) == core::HtmlImageSource::Network)
        return m_network ? m_network(source) : QImage();
    return m_htmlPictures.value(source);
}

// A table piece never counts as cut, although its bytes differ from those of its first cell: it
// holds whole cells, so its block range is enough to build it.
bool MarkdownBlockSource::isCut(const Piece &piece) const
{
    const core::MarkdownBlock &block = m_markdown->blocks[piece.first];
    return block.kind != core::MarkdownBlockKind::TableCell && (piece.from != block.textBegin || piece.to != block.textEnd);
}

std::unique_ptr<QTextDocument> MarkdownBlockSource::document(std::size_t block, double scale) const
{
    const Piece &piece = m_pieces[block];
    if (piece.html >= 0) {
        const QString html = QString::fromStdString(m_html.at(piece.first).document(std::size_t(piece.html)));
        return std::unique_ptr<QTextDocument>(
            buildHtmlTextDocument(html, scale, [this](const QString &source) { return htmlPicture(source); }));
    }
    const MarkdownPictureSources sources{&m_pictures, m_network};
    if (isCut(piece))
        return buildMarkdownPieceDocument(*m_markdown, scale, piece.first, piece.from, piece.to, sources);
    return buildMarkdownBlocksDocument(*m_markdown, scale, piece.first, piece.end, sources);
}

bool MarkdownBlockSource::keepsLines(std::size_t block) const
{
    return m_pieces[block].html < 0 && m_markdown->blocks[m_pieces[block].first].kind == core::MarkdownBlockKind::Code;
}

double MarkdownBlockSource::estimatedHeight(std::size_t block, double lineHeight, double charactersPerLine) const
{
    const Piece &piece = m_pieces[block];
    const core::MarkdownBlock &head = m_markdown->blocks[piece.first];
    const std::string_view text = piece.html >= 0 ? std::string_view(htmlPiece(piece).text)
                                                  : std::string_view(m_markdown->text).substr(piece.from, piece.to - piece.from);
    switch (head.kind) {
    case core::MarkdownBlockKind::Heading:
        return lineHeight * headingSizeFactor(head.headingLevel) + kBlockGap;
    case core::MarkdownBlockKind::Code:
        // For 10 lines at a line height of 20 this is 10 * 20 * 0.75 + 24 = 174.
        return (double(std::count(text.begin(), text.end(), '\n')) + 1) * lineHeight * 0.75 + 2 * kBlockGap + kBlockGap;
    case core::MarkdownBlockKind::TableCell:
        // Rows are counted from the row numbers of the first and last cell, not from the number of
        // cells. Rows 4 to 6 at a line height of 20 give 3 * 33 + 8 = 107.
        return (m_markdown->blocks[piece.end - 1].row - head.row + 1) * (lineHeight + kCellPadding) + kBlockGap;
    case core::MarkdownBlockKind::Rule:
        return lineHeight + kBlockGap;
    case core::MarkdownBlockKind::Paragraph:
    case core::MarkdownBlockKind::Html:
        break;
    }
    // Never less than one row, even for empty text. At 80 characters per line, 400 bytes give 5.5
    // rows, plus the gap.
    return std::max(1.0, 0.5 + double(text.size()) / charactersPerLine) * lineHeight + kBlockGap;
}

QString MarkdownBlockSource::text(std::size_t block) const
{
    const Piece &piece = m_pieces[block];
    if (piece.html >= 0)
        return QString::fromStdString(htmlPiece(piece).text);
    // The bytes are decoded on their own, so a cut must fall between UTF-8 characters or both
    // neighbours would show a broken one.
    if (isCut(piece))
        return QString::fromUtf8(m_markdown->text.data() + piece.from, qsizetype(piece.to - piece.from));
    QString text;
    for (std::size_t i = piece.first; i < piece.end; ++i) {
        // Tested on the text so far, so empty cells at the start leave no blank lines.
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        const std::string_view part = m_markdown->blockText(m_markdown->blocks[i]);
        text += QString::fromUtf8(part.data(), qsizetype(part.size()));
    }
    return text;
}

// Only a piece that stops before the end of its first block is joined to the next without a break.
// A table piece ends with its last cell, so it gets the line break.
QString MarkdownBlockSource::separatorAfter(std::size_t block) const
{
    const Piece &piece = m_pieces[block];
    return piece.to < m_markdown->blocks[piece.first].textEnd ? QString() : QStringLiteral("\n");
}

std::vector<std::size_t> MarkdownBlockSource::blocksShowing(const QUrl &address) const
{
    const auto showsIt = [&address](const std::string &source) { return QUrl(QString::fromStdString(source)) == address; };
    // Must be sorted by block, as the binary search below relies on it to find the first picture
    // of a piece.
    const auto &images = m_markdown->images;
    std::vector<std::size_t> blocks;
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        const Piece &piece = m_pieces[i];
        if (piece.html >= 0) {
            const auto &pictures = htmlPiece(piece).pictures;
            if (std::any_of(pictures.begin(), pictures.end(), showsIt))
                blocks.push_back(i);
            continue;
        }
        // The pictures of the piece's blocks that stand within its part of the text.
        auto image = std::lower_bound(images.begin(), images.end(), piece.first,
                                      [](const core::MarkdownImage &image, std::size_t block) { return image.block < block; });
        for (; image != images.end() && image->block < piece.end; ++image) {
            // Both ends are included, so a picture standing exactly at a cut counts for the pieces
            // on either side.
            if (image->at < piece.from || image->at > piece.to)
                continue;
            // A picture from HTML already holds its plain address; a Markdown one has to be read
            // first to get it.
            const std::string source = image->html ? image->address : core::readMarkdownImage(image->address).address;
            if (showsIt(source)) {
                blocks.push_back(i);
                break;
            }
        }
    }
    return blocks;
}
