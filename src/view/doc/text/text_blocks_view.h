#pragma once
// A vertically scrolling column of text blocks that stays quick on very long texts: only
// the blocks in sight are laid out when the text arrives or the zoom changes; the others
// keep an estimated height until a timer has measured them, a few milliseconds at a time,
// and the block at the top of the view stays put while heights above it change. Blocks
// that keep their lines (code) scroll sideways with a scroll bar of their own.
//
// Text is selected with the mouse; the selection may cross blocks or stay in one, as the
// source says. Copy and Select All are in the context menu and on the usual keys.
//
// Found text is marked behind the glyphs, the current match stronger, under the selection;
// the marks are placed for the blocks in sight only, once per layout.
#include "core/text/block_heights.h"
#include "core/text/text_find.h"
#include "view/doc/text/text_block_source.h"
#include "view/doc/text/text_match_marks.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QTimer>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QScrollBar;
class QTextDocument;

class TextBlocksView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TextBlocksView(QWidget *parent = nullptr);
    ~TextBlocksView() override;

    void setSource(std::shared_ptr<const TextBlockSource> source, double scale);
    void setScale(double scale);
    // Builds these blocks again and measures them anew; the others stay as they are.
    void reloadBlocks(const std::vector<std::size_t> &blocks);
    // Rendered documents that are not selectable answer only links.
    void setSelectable(bool selectable);
    [[nodiscard]] bool isSelectable() const { return m_selectable; }
    // Scrolls to the anchor of this name in the block, or to the block's top when it has none.
    void scrollToAnchor(std::size_t block, const QString &name);
    void setTextColor(QColor color) { m_textColor = color; }
    [[nodiscard]] QColor textColor() const { return m_textColor; }

    [[nodiscard]] const TextBlockSource *source() const { return m_source.get(); }
    [[nodiscard]] double scale() const { return m_scale; }
    // True while blocks out of sight still have estimated heights.
    [[nodiscard]] bool isMeasuring() const { return m_measureTimer.isActive(); }
    // The block's document as laid out for the view (built if needed).
    [[nodiscard]] QTextDocument *blockDocument(std::size_t block);
    [[nodiscard]] std::size_t topBlock() const { return m_anchor; }
    // Where block `block` begins in the column, and the column's height.
    [[nodiscard]] double blockTop(std::size_t block) const { return m_heights.top(block); }
    [[nodiscard]] double contentHeight() const { return m_heights.total(); }
    // The sideways bar under a code block wider than the view, if it is in sight.
    [[nodiscard]] QScrollBar *sidewaysBar(std::size_t block) const;

    [[nodiscard]] QString selectedText() const;
    void selectAll();
    void copy() const;
    void scrollToBlock(std::size_t block);

    // The source as the view holds it, for work that must keep it alive.
    [[nodiscard]] std::shared_ptr<const TextBlockSource> sharedSource() const { return m_source; }
    // Matches of a search, in block order, each batch after those before (a batch that is
    // not, or is not of this source, is left out); a new source drops them.
    void addMatches(core::TextMatches::Batch matches);
    void clearMatches();
    [[nodiscard]] const core::TextMatches &matches() const { return m_matches; }
    // Marks the match stronger and scrolls it into sight; none for none.
    void setCurrentMatch(std::optional<std::size_t> index);
    [[nodiscard]] std::optional<std::size_t> currentMatch() const { return m_currentMatch; }
    // Where match `index` shows, in the viewport's coordinates (its block laid out if needed).
    [[nodiscard]] QRectF matchRect(std::size_t index);

signals:
    // Every block has been measured at the current scale and width.
    void measured();
    // A click on a link, with its address as written.
    void linkActivated(const QString &address);
    // A new source is shown.
    void sourceChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Spot {
        std::size_t block = 0;
        int position = 0;
        auto operator<=>(const Spot &) const = default;
    };
    struct LaidOut {
        std::unique_ptr<QTextDocument> document;
        double contentWidth = 0; // wider than the view for long code lines
        // Found text: placed when in sight with matches, dropped when they change.
        std::unique_ptr<TextMatchMarks> marks;
    };

    void restart();
    void estimateAll();
    LaidOut layOut(std::size_t block) const;
    double heightOf(const LaidOut &laidOut) const;
    LaidOut &laidOut(std::size_t block);
    void remember(std::size_t block, double height);
    void measureSome();
    void prepareVisible();
    void placeSidewaysBars();
    void updateScrollBar();
    void setTop(double y);
    [[nodiscard]] double top() const { return m_heights.top(m_anchor) + m_anchorOffset; }
    [[nodiscard]] double viewWidth() const;
    [[nodiscard]] bool spotAt(QPoint point, Spot &spot);
    [[nodiscard]] int endOf(std::size_t block);
    [[nodiscard]] std::pair<Spot, Spot> selection() const;
    [[nodiscard]] bool hasSelection() const { return m_selectionAnchor != m_selectionHead; }
    [[nodiscard]] QString linkAt(QPoint point);
    void showPointerFor(QPoint point);
    TextMatchMarks &marksOf(std::size_t block);
    // Whether they placed or dropped any.
    bool placeMarks();
    bool dropMarks(std::size_t first, std::size_t last);
    void revealMatch(std::size_t index);
    static void appendMarks(QAbstractTextDocumentLayout::PaintContext &context, const LaidOut &laidOut);

    std::shared_ptr<const TextBlockSource> m_source;
    double m_scale = 1.0;
    QColor m_textColor = Qt::black;
    core::BlockHeights m_heights;
    std::vector<bool> m_measured;
    std::size_t m_unmeasured = 0;
    std::size_t m_nextToMeasure = 0;
    QTimer m_measureTimer;
    std::unordered_map<std::size_t, LaidOut> m_laidOut; // blocks in or near sight
    std::unordered_map<std::size_t, int> m_sideways;     // scrolled code blocks
    std::vector<QScrollBar *> m_sidewaysBars;
    std::size_t m_anchor = 0;      // the block at the top of the view
    double m_anchorOffset = 0;     // how far into it the view begins
    double m_laidOutWidth = -1;
    bool m_settingScroll = false;
    Spot m_selectionAnchor, m_selectionHead;
    bool m_selecting = false;
    bool m_selectable = true;
    QPoint m_pressedAt{-1, -1}; // where a click that may open a link began
    core::TextMatches m_matches;
    std::optional<std::size_t> m_currentMatch;
};
