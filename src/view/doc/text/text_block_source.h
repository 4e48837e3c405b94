#pragma once
// What a long text view needs from its content: the content as a column of blocks, each
// of which becomes a small text document on demand. The view lays out only the blocks in
// sight and measures the rest a few at a time, so no block may depend on another.
// Interface thread, but for count() and text(), which find also calls from a worker while
// the view shows the source: they read only what stays as it is once the source is made.
#include <QString>
#include <QUrl>

#include <cstddef>
#include <memory>
#include <vector>

class QTextDocument;

class TextBlockSource
{
public:
    virtual ~TextBlockSource() = default;

    // Any thread.
    [[nodiscard]] virtual std::size_t count() const = 0;
    // Block `block` at 14 x scale pixels, not yet laid out.
    [[nodiscard]] virtual std::unique_ptr<QTextDocument> document(std::size_t block, double scale) const = 0;
    // A guess at the block's height until it is measured, from the height of one line and
    // how many characters fit on one.
    [[nodiscard]] virtual double estimatedHeight(std::size_t block, double lineHeight, double charactersPerLine) const = 0;
    // Code keeps its lines and scrolls sideways instead of wrapping.
    [[nodiscard]] virtual bool keepsLines(std::size_t) const { return false; }
    // Whether a selection may run on from one block into the next.
    [[nodiscard]] virtual bool selectionCrossesBlocks() const = 0;
    // A block's whole text, as copied, and as searched: any thread.
    [[nodiscard]] virtual QString text(std::size_t block) const = 0;
    // What stands between a block's copied text and the next one's.
    [[nodiscard]] virtual QString separatorAfter(std::size_t) const { return QStringLiteral("\n"); }
    // All of it, as read out by assistive technology.
    // The blocks that show the network picture from this address, to be built again when it arrives.
    [[nodiscard]] virtual std::vector<std::size_t> blocksShowing(const QUrl &) const { return {}; }
    [[nodiscard]] virtual QString wholeText() const
    {
        QString whole;
        for (std::size_t block = 0; block < count(); ++block)
            whole += text(block) + (block + 1 < count() ? separatorAfter(block) : QString());
        return whole;
    }
};
