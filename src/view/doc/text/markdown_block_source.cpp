#include "view/doc/text/markdown_block_source.h"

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
        if (blocks[i].kind == core::MarkdownBlockKind::TableCell)
            while (end < blocks.size() && blocks[end].kind == core::MarkdownBlockKind::TableCell &&
                   blocks[end].table == blocks[i].table)
                ++end;
        m_pieces.emplace_back(i, end);
        i = end;
    }
}

std::unique_ptr<QTextDocument> MarkdownBlockSource::document(std::size_t block, double scale) const
{
    return buildMarkdownBlocksDocument(*m_markdown, scale, m_pieces[block].first, m_pieces[block].second,
                                       {&m_pictures, m_network});
}

bool MarkdownBlockSource::keepsLines(std::size_t block) const
{
    return m_markdown->blocks[m_pieces[block].first].kind == core::MarkdownBlockKind::Code;
}

double MarkdownBlockSource::estimatedHeight(std::size_t block, double lineHeight, double charactersPerLine) const
{
    const auto [first, end] = m_pieces[block];
    const core::MarkdownBlock &head = m_markdown->blocks[first];
    const std::string_view text = m_markdown->blockText(head);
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
    QString text;
    for (std::size_t i = m_pieces[block].first; i < m_pieces[block].second; ++i) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        const std::string_view part = m_markdown->blockText(m_markdown->blocks[i]);
        text += QString::fromUtf8(part.data(), qsizetype(part.size()));
    }
    return text;
}
