#include "view/doc/text/plain_text_source.h"

#include "view/doc/text/text_body_style.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {
constexpr qsizetype kPiece = 4096; // characters a piece aims at
// A line longer than this is cut. Text that offers no place to wrap, such as one character
// repeated, lays out in time that grows with the square of its length: 16384 of them take
// about 10 ms at the largest zoom, four times as many over 150 ms.
constexpr qsizetype kLongestPiece = 16384;

QString withLineFeeds(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}
} // namespace

PlainTextSource::PlainTextSource(const QString &text) : m_text(withLineFeeds(text))
{
    const qsizetype size = m_text.size();
    qsizetype begin = 0;
    const QStringView all(m_text);
    while (begin < size) {
        qsizetype end = std::min(size, begin + kPiece);
        bool cut = false;
        // Each search stays within this piece's reach, so that a text of one long line is cut
        // in one pass rather than gone through again for every piece.
        if (end < size) {
            const qsizetype lineEnd = all.sliced(begin, end - begin).lastIndexOf(QLatin1Char('\n'));
            if (lineEnd >= 0) {
                end = begin + lineEnd;
            } else {
                const qsizetype reach = std::min(size, begin + kLongestPiece + 1) - end;
                const qsizetype next = all.sliced(end, reach).indexOf(QLatin1Char('\n'));
                if (next >= 0 && end + next - begin <= kLongestPiece) {
                    end += next;
                } else {
                    end = std::min(size, begin + kLongestPiece);
                    if (end < size && m_text.at(end - 1).isHighSurrogate())
                        --end;
                    cut = end < size;
                }
            }
        } else if (m_text.at(end - 1) == QLatin1Char('\n')) {
            end = size - 1;
        }
        const QStringView piece = QStringView(m_text).sliced(begin, end - begin);
        m_pieces.push_back({begin, end - begin, piece.count(QLatin1Char('\n')) + 1, !cut});
        begin = cut ? end : end + 1;
        if (!cut && begin == size)
            m_pieces.push_back({size, 0, 1, true}); // the empty line after a final line break
    }
}

std::unique_ptr<QTextDocument> PlainTextSource::document(std::size_t block, double scale) const
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(0);
    QFont font = document->defaultFont();
    const double pixels = text_style::pixelSize(scale);
    font.setPixelSize(std::max(1, qRound(pixels)));
    document->setDefaultFont(font);
    QTextCursor cursor(document.get());
    QTextBlockFormat lines;
    lines.setLineHeight(pixels * text_style::kLineHeightPercent / 100, QTextBlockFormat::MinimumHeight);
    cursor.setBlockFormat(lines);
    cursor.insertText(text(block));
    return document;
}

double PlainTextSource::estimatedHeight(std::size_t block, double lineHeight, double charactersPerLine) const
{
    const Piece &piece = m_pieces[block];
    // Each line wraps about half a line more than its share of the characters.
    const double lines = std::max(double(piece.lines), piece.lines * 0.5 + double(piece.length) / charactersPerLine);
    return lines * lineHeight;
}

QString PlainTextSource::text(std::size_t block) const
{
    const Piece &piece = m_pieces[block];
    return m_text.sliced(piece.begin, piece.length);
}

QString PlainTextSource::separatorAfter(std::size_t block) const
{
    return m_pieces[block].endsLine ? QStringLiteral("\n") : QString();
}
