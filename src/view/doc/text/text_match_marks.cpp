/*
 * Turns matches, given as offsets into the block's text, into places in the laid-out document. The
 * constructor builds the position map first, and both the marks and rectsOf() go through it, so
 * the two agree on where a match lies. rectsOf() must be given the document the map was built
 * from.
 */
#include "view/doc/text/text_match_marks.h"

#include <QAbstractTextDocumentLayout>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// A view, not a copy: it holds only while the string lives unchanged.
std::u16string_view unitsOf(const QString &text)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size())};
}

// Where a block's lines are measured from, in the document: the layout's own position,
// which the bounding rectangle takes for its corner, whatever the margins move its lines by.
QPointF originOf(const QTextDocument &document, const QTextBlock &block)
{
    return document.documentLayout()->blockBoundingRect(block).topLeft();
}

} // namespace

TextMatchMarks::TextMatchMarks(QTextDocument &document, const QString &text, std::span<const core::TextMatch> matches,
                               std::optional<std::size_t> current, Colors colors)
    : m_positions(unitsOf(text), unitsOf(document.toRawText()))
{
    QTextCharFormat match, strong;
    match.setBackground(colors.match);
    strong.setBackground(colors.current);
    m_marks.reserve(qsizetype(matches.size()));
    for (std::size_t i = 0; i < matches.size(); ++i) {
        QTextCursor range(&document);
        range.setPosition(int(m_positions.at(matches[i].offset)));
        // The end is mapped on its own rather than as start plus length, because the laid-out text
        // may hold extra characters inside the match.
        range.setPosition(int(m_positions.at(std::size_t(matches[i].offset) + matches[i].length)),
                          QTextCursor::KeepAnchor);
        m_marks.append({range, current == i ? strong : match});
    }
}

std::vector<QRectF> TextMatchMarks::rectsOf(const QTextDocument &document, const core::TextMatch &match) const
{
    const int from = int(m_positions.at(match.offset));
    const int to = int(m_positions.at(std::size_t(match.offset) + match.length));
    std::vector<QRectF> rects;
    // Both ends are document positions, and a match may run over several layout blocks.
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        const QTextLayout *layout = block.layout();
        // The length counts the block's separator, so 1 means an empty block with nothing to mark.
        if (!layout || block.length() <= 1)
            continue;
        const QPointF origin = originOf(document, block);
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int lineStart = block.position() + line.textStart();
            // Clips the match to this line: for 95 to 105, a line holding 80 to 100 gives 95 to
            // 100 and the next gives 100 to 105.
            const int start = std::max(from, lineStart);
            const int end = std::min(to, lineStart + line.textLength());
            if (start >= end)
                continue;
            // cursorToX() counts from the block's start. In right-to-left text x2 can be less than
            // x1, hence the minimum and the absolute width below.
            const double x1 = line.cursorToX(start - block.position());
            const double x2 = line.cursorToX(end - block.position());
            rects.emplace_back(origin + QPointF(std::min(x1, x2), line.y()), QSizeF(std::abs(x2 - x1), line.height()));
        }
    }
    return rects;
}
