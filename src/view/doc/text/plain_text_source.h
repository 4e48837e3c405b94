#pragma once
// A plain text as blocks for the long text view: pieces of a few thousand characters that
// end at a line break, so that each lays out in well under a millisecond and a 20 MB text
// shows its first screen at once. A line longer than any piece may be is cut where the
// piece ends and goes on in the next, without a break in the copied text. Lines are 1.6
// times the font size apart. The selection runs through the whole text.
#include "view/doc/text/text_block_source.h"

#include <vector>

class PlainTextSource : public TextBlockSource
{
public:
    // Line ends of every kind become "\n".
    explicit PlainTextSource(const QString &text);

    [[nodiscard]] std::size_t count() const override { return m_pieces.size(); }
    [[nodiscard]] std::unique_ptr<QTextDocument> document(std::size_t block, double scale) const override;
    [[nodiscard]] double estimatedHeight(std::size_t block, double lineHeight, double charactersPerLine) const override;
    [[nodiscard]] bool selectionCrossesBlocks() const override { return true; }
    [[nodiscard]] QString text(std::size_t block) const override;
    [[nodiscard]] QString separatorAfter(std::size_t block) const override;
    [[nodiscard]] QString wholeText() const override { return m_text; }

private:
    struct Piece {
        qsizetype begin = 0, length = 0;
        qsizetype lines = 1;
        bool endsLine = true; // a line break follows, or the piece was cut from a long line
    };
    QString m_text;
    std::vector<Piece> m_pieces;
};
