#include "view/doc/text/markdown_block_source.h"

#include "core/text/text_view_rules.h"
#include "view/doc/text/html_text_document.h"

#include <QTextDocument>

namespace {
constexpr double kBlockGap = 8;
constexpr double kCellPadding = 13;
} // namespace

MarkdownBlockSource::MarkdownBlockSource(std::shared_ptr<const core::MarkdownDocument> markdown)
    : m_markdown(std::move(markdown))
{
    const auto &blocks = m_markdown->blocks;
    for (std::size_t i = 0; i < blocks.size();) {
        std::size_t end = i + 1;
        if (blocks[i].kind == core::MarkdownBlockKind::Html) {
            core::HtmlPieces html = core::splitHtml(m_markdown->blockText(blocks[i]));
            for (std::size_t piece = 0; piece < html.pieces.size(); ++piece) {
                m_pieces.push_back({i, end, int(piece)});
                for (const std::string &source : html.pieces[piece].pictures) {
                    const core::HtmlImageSource kind = core::readHtmlImageSource(source);
                    const QString address = QString::fromStdString(source);
                    if ((kind == core::HtmlImageSource::DataImage || kind == core::HtmlImageSource::Asset) &&
                        !m_htmlPictures.contains(address))
                        m_htmlPictures.insert(address, loadHtmlDocumentPicture(address));
                }
            }
            if (!html.pieces.empty())
                m_html.emplace(i, std::move(html));
            i = end;
            continue;
        }
        if (blocks[i].kind == core::MarkdownBlockKind::TableCell)
            while (end < blocks.size() && blocks[end].kind == core::MarkdownBlockKind::TableCell &&
                   blocks[end].table == blocks[i].table)
                ++end;
        m_pieces.push_back({i, end});
        i = end;
    }
}

QImage MarkdownBlockSource::htmlPicture(const QString &source) const
{
    if (core::readHtmlImageSource(source.toStdString()) == core::HtmlImageSource::Network)
        return m_network ? m_network(source) : QImage();
    return m_htmlPictures.value(source);
}

std::unique_ptr<QTextDocument> MarkdownBlockSource::document(std::size_t block, double scale) const
{
    const Piece &piece = m_pieces[block];
    if (piece.html >= 0) {
        const QString html = QString::fromStdString(m_html.at(piece.first).document(std::size_t(piece.html)));
        return std::unique_ptr<QTextDocument>(
            buildHtmlTextDocument(html, scale, [this](const QString &source) { return htmlPicture(source); }));
    }
    return buildMarkdownBlocksDocument(*m_markdown, scale, piece.first, piece.end, m_network);
}

bool MarkdownBlockSource::keepsLines(std::size_t block) const
{
    return m_pieces[block].html < 0 && m_markdown->blocks[m_pieces[block].first].kind == core::MarkdownBlockKind::Code;
}

double MarkdownBlockSource::estimatedHeight(std::size_t block, double lineHeight, double charactersPerLine) const
{
    const auto [first, end, html] = m_pieces[block];
    const core::MarkdownBlock &head = m_markdown->blocks[first];
    const std::string_view text =
        html >= 0 ? std::string_view(m_html.at(first).pieces[std::size_t(html)].text) : m_markdown->blockText(head);
    switch (head.kind) {
    case core::MarkdownBlockKind::Heading:
        return lineHeight * headingSizeFactor(head.headingLevel) + kBlockGap;
    case core::MarkdownBlockKind::Code:
        return (double(std::count(text.begin(), text.end(), '\n')) + 1) * lineHeight * 0.75 + 2 * kBlockGap + kBlockGap;
    case core::MarkdownBlockKind::TableCell:
        return (m_markdown->blocks[end - 1].row + 1) * (lineHeight + kCellPadding) + kBlockGap;
    case core::MarkdownBlockKind::Rule:
        return lineHeight + kBlockGap;
    case core::MarkdownBlockKind::Paragraph:
    case core::MarkdownBlockKind::Html:
        break;
    }
    return std::max(1.0, 0.5 + double(text.size()) / charactersPerLine) * lineHeight + kBlockGap;
}

QString MarkdownBlockSource::text(std::size_t block) const
{
    const Piece &piece = m_pieces[block];
    if (piece.html >= 0)
        return QString::fromStdString(m_html.at(piece.first).pieces[std::size_t(piece.html)].text);
    QString text;
    for (std::size_t i = piece.first; i < piece.end; ++i) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        const std::string_view part = m_markdown->blockText(m_markdown->blocks[i]);
        text += QString::fromUtf8(part.data(), qsizetype(part.size()));
    }
    return text;
}
