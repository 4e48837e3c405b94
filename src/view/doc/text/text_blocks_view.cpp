/*
 * Shows a source's text blocks as one tall column of which a window is in sight. The position is
 * held as a block index plus an offset into that block, not as a pixel height, so corrected
 * heights above the view do not move what is read. Scrolling by bar, key, drag or search goes
 * through setTop(), which sets that pair and calls prepareVisible() to lay out the blocks in
 * sight, trim the cache and place bars and marks. Painting then draws from the cache alone. A new
 * source, scale or width goes through restart(), which drops each layout and begins again from
 * estimated heights.
 */
#include "view/doc/text/text_blocks_view.h"

#include "kit/theme_host.h"
#include "view/doc/text/text_blocks_accessible.h"
#include "view/doc/text/text_body_style.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

namespace {
constexpr qint64 kMeasureSliceMs = 8;  // the window waits no longer than this for the measuring
constexpr std::size_t kKeptBlocks = 48; // laid-out blocks kept beyond those in sight
constexpr std::size_t kMargin = 4;      // blocks kept on either side of the view

// QTextCursor::selectedText() gives U+2029 between paragraphs and U+2028 for line breaks, which
// other programs may not show as new lines. The object replacement character stands for an
// embedded object such as an image and has no plain text.
QString copiedText(QString text)
{
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}
} // namespace

TextBlocksView::TextBlocksView(QWidget *parent) : QAbstractScrollArea(parent)
{
    TextBlocksAccessible::install();
    setFrameShape(QFrame::NoFrame);
    // The inset is a margin of the viewport, so the viewport's width is already the text width and
    // the mouse positions need no correction.
    setViewportMargins(text_style::kSideInset, 0, text_style::kSideInset, 0);
    // The area's own horizontal bar stays off because each wide block gets a bar in
    // placeSidewaysBars().
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setAccessibleName(tr("Scroll up and down"));
    horizontalScrollBar()->setAccessibleName(tr("Scroll sideways"));
    viewport()->setCursor(Qt::IBeamCursor);
    // Without tracking, moves arrive only while a button is down, and the pointer would not change
    // over links.
    viewport()->setMouseTracking(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
    viewport()->setAutoFillBackground(false);
    // A timer of zero fires once the pending events are handled, so input and painting get their
    // turn between two slices of measuring.
    m_measureTimer.setInterval(0);
    connect(&m_measureTimer, &QTimer::timeout, this, &TextBlocksView::measureSome);
}

TextBlocksView::~TextBlocksView() = default;

// A null source is allowed and shows an empty column. Position, sideways offsets, selection and
// matches all refer to block numbers of the old source, so they are cleared before restart() lays
// anything out.
void TextBlocksView::setSource(std::shared_ptr<const TextBlockSource> source, double scale)
{
    m_source = std::move(source);
    m_scale = scale;
    m_anchor = 0;
    m_anchorOffset = 0;
    m_sideways.clear();
    m_selectionAnchor = m_selectionHead = {};
    m_matches.clear();
    m_currentMatch.reset();
    restart();
    emit sourceChanged();
}

void TextBlocksView::setSelectable(bool selectable)
{
    m_selectable = selectable;
    m_selectionAnchor = m_selectionHead = {};
    viewport()->setCursor(selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
    viewport()->update();
}

// The old heights stand until the blocks are laid out again: those in sight at once in
// prepareVisible(), the others by the timer. Numbers past the end are skipped.
void TextBlocksView::reloadBlocks(const std::vector<std::size_t> &blocks)
{
    for (const std::size_t block : blocks) {
        if (block >= m_measured.size())
            continue;
        // The found-text marks go with the layout and are placed again when the block is in sight.
        m_laidOut.erase(block);
        // The count rises only when the flag changes, so a block listed twice or still waiting is
        // not counted twice. m_unmeasured must equal the number of false flags, or measureSome()
        // would not end properly.
        if (m_measured[block]) {
            m_measured[block] = false;
            ++m_unmeasured;
        }
    }
    if (m_unmeasured)
        m_measureTimer.start();
    prepareVisible();
}

void TextBlocksView::scrollToAnchor(std::size_t block, const QString &name)
{
    // This lays the block out if needed, which also replaces its estimated height before any
    // position is read.
    QTextDocument *document = blockDocument(block);
    if (!document)
        return;
    double y = 0;
    for (QTextBlock text = document->begin(); text.isValid(); text = text.next()) {
        for (auto fragment = text.begin(); !fragment.atEnd(); ++fragment) {
            if (!fragment.fragment().charFormat().anchorNames().contains(name))
                continue;
            // Fragment positions count from the start of the document, while the layout counts
            // from the start of its paragraph. A fragment at 150 in a paragraph that begins at 120
            // is looked up at 30.
            const QTextLine line = text.layout()->lineForTextPosition(fragment.fragment().position() - text.position());
            y = document->documentLayout()->blockBoundingRect(text).top() + (line.isValid() ? line.y() : 0);
            setTop(m_heights.top(block) + y);
            return;
        }
    }
    setTop(m_heights.top(block));
}

QString TextBlocksView::linkAt(QPoint point)
{
    if (!m_source || m_source->count() == 0)
        return {};
    const double y = top() + point.y();
    const std::size_t block = m_heights.blockAt(y);
    // Only blocks already laid out are asked, so moving the mouse does not build documents.
    if (m_laidOut.find(block) == m_laidOut.end())
        return {};
    const auto sideways = m_sideways.find(block);
    const double x = point.x() + (sideways == m_sideways.end() ? 0 : sideways->second);
    // The layout wants document coordinates. With the view's top at 1000, a point at 50 and a
    // block that begins at 980, the height asked for is 70.
    return laidOut(block).document->documentLayout()->anchorAt(QPointF(x, y - m_heights.top(block)));
}

void TextBlocksView::showPointerFor(QPoint point)
{
    const Qt::CursorShape shape = !linkAt(point).isEmpty() ? Qt::PointingHandCursor
                                  : m_selectable             ? Qt::IBeamCursor
                                                             : Qt::ArrowCursor;
    // Compared first because this runs on each mouse move without a drag.
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
}

void TextBlocksView::setScale(double scale)
{
    if (scale == m_scale)
        return;
    // The block at the top stays there, at the same share of its height.
    m_anchorOffset *= scale / m_scale;
    // Set after the offset was converted, which divides by the old scale: 30 pixels into the block
    // at scale 1.0 become 45 at 1.5.
    m_scale = scale;
    restart();
}

// At least 1, since a negative text width means no wrapping to QTextDocument and a viewport may
// have no width at all.
double TextBlocksView::viewWidth() const { return std::max(1, viewport()->width()); }

// Every layout depends on scale and width, so none can be kept. The estimates must come before
// prepareVisible(), which needs a height and a measured flag for each block.
void TextBlocksView::restart()
{
    m_laidOut.clear();
    m_laidOutWidth = viewWidth();
    estimateAll();
    // Measuring begins at the block in view and wraps round to the start, so the surroundings of
    // the view become exact first.
    m_nextToMeasure = m_anchor;
    if (m_unmeasured)
        m_measureTimer.start();
    else
        m_measureTimer.stop();
    prepareVisible();
}

void TextBlocksView::estimateAll()
{
    const std::size_t count = m_source ? m_source->count() : 0;
    QFont font = this->font();
    font.setPixelSize(std::max(1, qRound(text_style::pixelSize(m_scale))));
    const QFontMetricsF metrics(font);
    const double lineHeight = std::max(metrics.height(), text_style::pixelSize(m_scale) * text_style::kLineHeightPercent / 100);
    // Average characters in a line: a view 600 wide with characters 7.5 wide gives 80. Both bounds
    // of 1 keep the division and the result usable for tiny fonts or views.
    const double perLine = std::max(1.0, viewWidth() / std::max(1.0, metrics.averageCharWidth()));
    std::vector<double> heights(count);
    for (std::size_t i = 0; i < count; ++i)
        heights[i] = std::max(1.0, m_source->estimatedHeight(i, lineHeight, perLine));
    m_heights = core::BlockHeights(std::move(heights));
    m_measured.assign(count, false);
    m_unmeasured = count;
    // A reduced block count may leave the anchor past the end; it moves to the last block, or to 0
    // when there is none.
    m_anchor = std::min(m_anchor, count ? count - 1 : 0);
}

// Builds a block without touching the cache or the heights, so that measureSome() can use it and
// throw the result away.
TextBlocksView::LaidOut TextBlocksView::layOut(std::size_t block) const
{
    LaidOut laidOut{m_source->document(block, m_scale), viewWidth()};
    QTextDocument *document = laidOut.document.get();
    if (m_source->keepsLines(block)) {
        // A width of -1 turns wrapping off, so size() gives the width of the longest line. In a
        // view 600 wide, a natural width of 900 is kept and makes the block scroll sideways; one
        // of 400 is set to 600 like other text.
        document->setTextWidth(-1);
        const double natural = document->size().width();
        if (natural > viewWidth())
            laidOut.contentWidth = natural;
        else
            document->setTextWidth(viewWidth());
    } else {
        document->setTextWidth(viewWidth());
    }
    return laidOut;
}

double TextBlocksView::heightOf(const LaidOut &laidOut) const
{
    // A block wider than the view also reserves room for its sideways bar: a document 300 high
    // with a bar of 16 takes 316. The test must match the one in placeSidewaysBars(), or a bar
    // would cover the next block.
    double height = laidOut.document->size().height();
    if (laidOut.contentWidth > viewWidth())
        height += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return height;
}

// Returns the cached layout or makes it. Making it replaces the block's estimate, so the tops of
// the blocks below may shift and must be read afterwards. The reference lasts until the entry is
// erased, by trimming, reloading or a restart. The block number must be within the source.
TextBlocksView::LaidOut &TextBlocksView::laidOut(std::size_t block)
{
    auto found = m_laidOut.find(block);
    if (found != m_laidOut.end())
        return found->second;
    LaidOut made = layOut(block);
    remember(block, heightOf(made));
    return m_laidOut.emplace(block, std::move(made)).first->second;
}

// The cache owns the document, so the pointer must not be kept across scrolling, a reload or a
// restart.
QTextDocument *TextBlocksView::blockDocument(std::size_t block)
{
    if (!m_source || block >= m_source->count())
        return nullptr;
    return laidOut(block).document.get();
}

// Stores an exact height and counts the block as measured once, however often it is laid out.
void TextBlocksView::remember(std::size_t block, double height)
{
    if (!m_measured[block]) {
        m_measured[block] = true;
        --m_unmeasured;
    }
    m_heights.setHeight(block, height);
    // The offset must stay inside the block at the top. If an estimate of 200 with an offset of
    // 150 turns out to be 100 high, the offset becomes 99.
    if (block == m_anchor)
        m_anchorOffset = std::min(m_anchorOffset, std::max(0.0, height - 1));
}

void TextBlocksView::measureSome()
{
    QElapsedTimer clock;
    clock.start();
    const std::size_t count = m_measured.size();
    // The clock is looked at between blocks only, so one very large block can take longer than the
    // slice.
    while (m_unmeasured && clock.elapsed() < kMeasureSliceMs) {
        // This search ends because m_unmeasured is above zero, so at least one flag is still
        // false.
        while (m_measured[m_nextToMeasure])
            m_nextToMeasure = (m_nextToMeasure + 1) % count;
        // Only the height is kept; the document is dropped at the end of the turn, so measuring a
        // long text does not fill the cache.
        const LaidOut made = layOut(m_nextToMeasure);
        remember(m_nextToMeasure, heightOf(made));
    }
    // Only the bar changes here. Blocks in sight were measured when they were laid out, and the
    // anchor holds them in place while the column's height changes.
    updateScrollBar();
    // If laying out the blocks in sight already measured everything, the loop does not run at all
    // and the signal still goes out on this tick.
    if (!m_unmeasured) {
        m_measureTimer.stop();
        emit measured();
    }
}

void TextBlocksView::prepareVisible()
{
    const std::size_t count = m_source ? m_source->count() : 0;
    const double height = viewport()->height();
    std::size_t last = m_anchor;
    double y = -m_anchorOffset;
    // Each block is laid out before its height is read, so the walk stops according to exact
    // heights and not estimates.
    for (std::size_t i = m_anchor; i < count && y < height; ++i) {
        laidOut(i);
        y += m_heights.height(i);
        last = i;
    }
    // Past the end: the last screenful instead.
    const double bottom = std::max(0.0, m_heights.total() - height);
    // With a column of 1000, a view of 400 and a top at 700, the text ends at 300, so the top goes
    // back to 600. setTop() calls this method again, since newly visible blocks may change the
    // total; the half pixel keeps rounding from causing further rounds.
    if (y < height && top() > bottom + 0.5) {
        setTop(bottom);
        return;
    }
    // Nothing is dropped until the cache exceeds its limit, so scrolling back and forth reuses
    // layouts. Then, with blocks 10 to 14 in sight, 6 to 18 stay.
    if (m_laidOut.size() > kKeptBlocks) {
        const std::size_t from = m_anchor > kMargin ? m_anchor - kMargin : 0;
        std::erase_if(m_laidOut, [&](const auto &entry) {
            const std::size_t block = entry.first;
            // The blocks at both ends of the selection stay too, so selectedText() need not build
            // them again.
            const bool selected = block == m_selectionAnchor.block || block == m_selectionHead.block;
            return !selected && (block < from || block > last + kMargin);
        });
    }
    placeSidewaysBars();
    placeMarks();
    updateScrollBar();
    viewport()->update();
}

// Bars form a pool handed out from the top of the view down; a bar may serve another block after
// each scroll. Its "block" property says which one it serves now, and the viewport owns it as its
// parent.
void TextBlocksView::placeSidewaysBars()
{
    const std::size_t count = m_source ? m_source->count() : 0;
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    std::size_t used = 0;
    double y = -m_anchorOffset;
    for (std::size_t i = m_anchor; i < count && y < viewport()->height(); ++i) {
        const auto found = m_laidOut.find(i);
        if (found != m_laidOut.end() && found->second.contentWidth > viewWidth()) {
            if (used == m_sidewaysBars.size()) {
                auto *bar = new QScrollBar(Qt::Horizontal, viewport());
                bar->setAccessibleName(tr("Scroll code sideways"));
                connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
                    m_sideways[bar->property("block").toULongLong()] = value;
                    viewport()->update();
                });
                m_sidewaysBars.push_back(bar);
            }
            QScrollBar *bar = m_sidewaysBars[used++];
            // Without this, setRange() or setValue() could emit valueChanged, and the handler
            // would overwrite the stored offset of the block the bar has just been given.
            const QSignalBlocker quiet(bar);
            bar->setProperty("block", qulonglong(i));
            // The range goes in before the value so that the value is held to it: a block 900 wide
            // in a view of 600 scrolls from 0 to 300, and a stored 450 becomes 300.
            bar->setRange(0, int(found->second.contentWidth - viewWidth()));
            bar->setPageStep(int(viewWidth()));
            bar->setSingleStep(20);
            bar->setValue(m_sideways[i]);
            m_sideways[i] = bar->value(); // within the range at this width and scale
            // Right under the code, above the gap that the document keeps below itself.
            const QTextDocument *document = found->second.document.get();
            const double codeBottom = document->size().height() - document->rootFrame()->frameFormat().bottomMargin();
            bar->setGeometry(0, int(y + codeBottom), int(viewWidth()), extent);
            bar->show();
        }
        y += m_heights.height(i);
    }
    for (std::size_t i = used; i < m_sidewaysBars.size(); ++i)
        m_sidewaysBars[i]->hide();
}

QScrollBar *TextBlocksView::sidewaysBar(std::size_t block) const
{
    // Hidden bars in the pool still carry the number of the block they last served, so visibility
    // has to be checked as well.
    for (QScrollBar *bar : m_sidewaysBars)
        if (bar->isVisible() && bar->property("block").toULongLong() == block)
            return bar;
    return nullptr;
}

void TextBlocksView::updateScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    const double height = viewport()->height();
    // Changing the range or value makes the scroll area call scrollContentsBy(). The flag stops
    // that from going back into setTop() with a rounded position and from there into this method
    // again.
    m_settingScroll = true;
    // The column is measured in doubles and may be taller than an int can hold, so the range is
    // capped before the conversion.
    bar->setRange(0, int(std::min(std::max(0.0, m_heights.total() - height), double(INT_MAX / 2))));
    bar->setPageStep(int(height));
    bar->setSingleStep(std::max(1, qRound(text_style::pixelSize(m_scale) * 3)));
    bar->setValue(qRound(top()));
    m_settingScroll = false;
}

// The one way to change the vertical position. With blocks 100, 200 and 300 high, y = 150 gives
// block 1 and an offset of 50. An empty column gets an offset of 0.
void TextBlocksView::setTop(double y)
{
    const double bottom = std::max(0.0, m_heights.total() - viewport()->height());
    y = std::clamp(y, 0.0, bottom);
    m_anchor = m_heights.blockAt(y);
    m_anchorOffset = m_anchor < m_heights.count() ? y - m_heights.top(m_anchor) : 0;
    prepareVisible();
}

// Near the end of the column the position is clamped, so the block may come to rest below the top
// of the view.
void TextBlocksView::scrollToBlock(std::size_t block) { setTop(m_heights.top(block)); }

// The bar's value is absolute, so the deltas are not needed and no pixels are shifted; setTop()
// has the viewport painted again.
void TextBlocksView::scrollContentsBy(int, int)
{
    if (!m_settingScroll)
        setTop(verticalScrollBar()->value());
}

void TextBlocksView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Only a new width changes the wrapping. A new height keeps the layouts and just brings more
    // or fewer blocks into sight.
    if (viewWidth() != m_laidOutWidth)
        restart();
    else
        prepareVisible();
}

// Spots compare by block, then position, so dragging upwards from {3, 10} to {2, 40} gives {2, 40}
// first.
std::pair<TextBlocksView::Spot, TextBlocksView::Spot> TextBlocksView::selection() const
{
    return std::minmax(m_selectionAnchor, m_selectionHead);
}

void TextBlocksView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const auto [first, last] = selection();
    const bool selected = hasSelection();
    const std::size_t count = m_source ? m_source->count() : 0;
    double y = -m_anchorOffset;
    for (std::size_t i = m_anchor; i < count && y < viewport()->height(); y += m_heights.height(i), ++i) {
        const auto found = m_laidOut.find(i);
        if (found == m_laidOut.end())
            continue;
        QTextDocument *document = found->second.document.get();
        const auto sideways = m_sideways.find(i);
        const double x = sideways == m_sideways.end() ? 0 : sideways->second;
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        context.palette.setColor(QPalette::Text, m_textColor);
        // The clip is in document coordinates because the painter is moved by (-x, y) first. For a
        // block 30 above the view's top and scrolled 50 sideways it begins at (50, 30).
        context.clip = QRectF(x, -y, viewWidth(), viewport()->height());
        // Marks go into the list before the selection, so the selection is drawn over them.
        appendMarks(context, found->second);
        if (selected && i >= first.block && i <= last.block) {
            QAbstractTextDocumentLayout::Selection range;
            range.cursor = QTextCursor(document);
            // A block between the first and the last is selected from 0 to its end.
            range.cursor.setPosition(i == first.block ? first.position : 0);
            range.cursor.setPosition(i == last.block ? last.position : document->characterCount() - 1, QTextCursor::KeepAnchor);
            range.format.setBackground(palette().highlight());
            range.format.setForeground(palette().highlightedText());
            context.selections.append(range);
        }
        painter.save();
        painter.translate(-x, y);
        painter.setClipRect(context.clip);
        document->documentLayout()->draw(&painter, context);
        painter.restore();
    }
}

bool TextBlocksView::spotAt(QPoint point, Spot &spot)
{
    if (!m_source || m_source->count() == 0)
        return false;
    // The height is held to the viewport, so a drag outside it picks text at the nearest edge.
    const double y = top() + std::clamp(point.y(), 0, std::max(0, viewport()->height() - 1));
    spot.block = m_heights.blockAt(y);
    const auto sideways = m_sideways.find(spot.block);
    const double x = point.x() + (sideways == m_sideways.end() ? 0 : sideways->second);
    QTextDocument *document = laidOut(spot.block).document.get();
    // The fuzzy hit takes the nearest character when the point is beside the text; -1, for no hit,
    // becomes the start of the block.
    const int position = document->documentLayout()->hitTest(QPointF(x, y - m_heights.top(spot.block)), Qt::FuzzyHit);
    spot.position = position < 0 ? 0 : position;
    return true;
}

// The count includes the closing paragraph mark, which a cursor cannot pass: "abc" counts 4
// characters and ends at position 3.
int TextBlocksView::endOf(std::size_t block) { return laidOut(block).document->characterCount() - 1; }

void TextBlocksView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // Noted even when text cannot be selected, because links still answer clicks then.
    m_pressedAt = event->position().toPoint();
    if (!m_selectable)
        return;
    Spot spot;
    if (!spotAt(event->position().toPoint(), spot))
        return;
    // Equal ends mean no selection, so a plain press clears the old one.
    m_selectionAnchor = m_selectionHead = spot;
    m_selecting = true;
    viewport()->update();
}

void TextBlocksView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selecting) {
        showPointerFor(event->position().toPoint());
        return;
    }
    // While the button is held, moves arrive from outside the viewport too, with y below 0 or past
    // the height. Each move scrolls by the overshoot, so y = -12 goes up by 12 and a wider pull
    // scrolls faster.
    const QPoint point = event->position().toPoint();
    // Dragging past an edge scrolls that way.
    if (point.y() < 0)
        setTop(top() + point.y());
    else if (point.y() > viewport()->height())
        setTop(top() + point.y() - viewport()->height());
    Spot spot;
    if (!spotAt(point, spot))
        return;
    // When the source keeps selections to one block, leaving it upwards selects back to its start
    // and leaving it downwards selects on to its end.
    if (!m_source->selectionCrossesBlocks() && spot.block != m_selectionAnchor.block)
        spot = spot.block < m_selectionAnchor.block ? Spot{m_selectionAnchor.block, 0}
                                                     : Spot{m_selectionAnchor.block, endOf(m_selectionAnchor.block)};
    m_selectionHead = spot;
    viewport()->update();
}

void TextBlocksView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A click, not a drag, on a link opens it.
    const QPoint releasedAt = event->position().toPoint();
    if ((releasedAt - m_pressedAt).manhattanLength() < QApplication::startDragDistance()) {
        const QString address = linkAt(releasedAt);
        if (!address.isEmpty()) {
            // Ended before the signal, so that a drag is no longer under way while its receivers
            // run, whatever they do to the view.
            m_selecting = false;
            emit linkActivated(address);
            return;
        }
    }
    if (!m_selecting)
        return;
    m_selecting = false;
    QClipboard *clipboard = QApplication::clipboard();
    // Platforms with a separate selection clipboard, such as X11, get the text as soon as the drag
    // ends.
    if (hasSelection() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

QString TextBlocksView::selectedText() const
{
    if (!hasSelection() || !m_source)
        return {};
    const auto [first, last] = selection();
    // Takes a range of one block from the cached document, or from a temporary one that `made`
    // keeps alive while the cursor uses it. The temporary needs no width, since text positions do
    // not depend on wrapping.
    auto part = [this](std::size_t block, int from, int to) {
        const auto found = m_laidOut.find(block);
        std::unique_ptr<QTextDocument> made;
        QTextDocument *document = found != m_laidOut.end() ? found->second.document.get()
                                                          : (made = m_source->document(block, m_scale)).get();
        QTextCursor cursor(document);
        cursor.setPosition(std::min(from, document->characterCount() - 1));
        cursor.setPosition(std::min(to, document->characterCount() - 1), QTextCursor::KeepAnchor);
        return copiedText(cursor.selectedText());
    };
    if (first.block == last.block)
        return part(first.block, first.position, last.position);
    // INT_MAX stands for the end of the block; part() cuts it to the last cursor position.
    QString text = part(first.block, first.position, INT_MAX) + m_source->separatorAfter(first.block);
    // Whole blocks in between come straight from the source, so copying a very long selection
    // builds two documents at most.
    for (std::size_t block = first.block + 1; block < last.block; ++block)
        text += m_source->text(block) + m_source->separatorAfter(block);
    return text + part(last.block, 0, last.position);
}

void TextBlocksView::selectAll()
{
    if (!m_source || m_source->count() == 0 || !m_selectable)
        return;
    if (m_source->selectionCrossesBlocks()) {
        const std::size_t last = m_source->count() - 1;
        m_selectionAnchor = {0, 0};
        m_selectionHead = {last, endOf(last)};
    } else {
        // One block at a time: the one holding the selection, or the one at the top.
        const std::size_t block = hasSelection() ? m_selectionAnchor.block : m_anchor;
        m_selectionAnchor = {block, 0};
        m_selectionHead = {block, endOf(block)};
    }
    viewport()->update();
}

void TextBlocksView::copy() const
{
    if (hasSelection())
        QApplication::clipboard()->setText(selectedText());
}

void TextBlocksView::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        copy();
    } else if (event == QKeySequence::SelectAll) {
        selectAll();
    } else if (event == QKeySequence::MoveToStartOfDocument || event->key() == Qt::Key_Home) {
        setTop(0);
    } else if (event == QKeySequence::MoveToEndOfDocument || event->key() == Qt::Key_End) {
        // The total lies past the lowest allowed top, and setTop() clamps it to the last
        // screenful.
        setTop(m_heights.total());
    } else {
        // Other keys, such as arrows and paging, move the scroll bar in the base class and come
        // back through scrollContentsBy().
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TextBlocksView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_selectable)
        return;
    QMenu menu(this);
    QAction *copyAction = menu.addAction(tr("Copy"), this, &TextBlocksView::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    QAction *selectAllAction = menu.addAction(tr("Select All"), this, &TextBlocksView::selectAll);
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}

void TextBlocksView::wheelEvent(QWheelEvent *event)
{
    // Sideways turns over a wide code block scroll it.
    const QPoint delta = event->angleDelta();
    // Holding Shift turns an ordinary wheel into a sideways one.
    const int sideways = (event->modifiers() & Qt::ShiftModifier) ? delta.y() : delta.x();
    if (sideways != 0 && m_source && m_source->count()) {
        const std::size_t block = m_heights.blockAt(top() + event->position().y());
        if (QScrollBar *bar = sidewaysBar(block)) {
            // Half the angle delta is used as pixels, so a usual notch of 120 moves the code by
            // 60. The bar's own signal stores the offset and repaints.
            bar->setValue(bar->value() - sideways / 2);
            event->accept();
            return;
        }
    }
    QAbstractScrollArea::wheelEvent(event);
}

void TextBlocksView::addMatches(core::TextMatches::Batch matches)
{
    // Kept as it comes, not copied: a search may find millions.
    if (!matches || matches->empty() || !m_source || matches->back().block >= m_source->count())
        return;
    // Read before the batch is moved away below. Matches come in block order, so the two ends give
    // the whole range, and the last one alone was enough for the bounds check above.
    const std::size_t first = matches->front().block, last = matches->back().block;
    if (!m_matches.append(std::move(matches)))
        return;
    // Most batches are of blocks out of sight: nothing to draw again.
    const bool dropped = dropMarks(first, last);
    // placeMarks() stands first so that it runs even when marks were dropped; the other way round,
    // the dropped ones would not be placed again here.
    if (placeMarks() || dropped)
        viewport()->update();
}

void TextBlocksView::clearMatches()
{
    m_matches.clear();
    // The current match is an index into the matches and means nothing once they are gone.
    m_currentMatch.reset();
    for (auto &[block, entry] : m_laidOut)
        entry.marks.reset();
    viewport()->update();
}

void TextBlocksView::setCurrentMatch(std::optional<std::size_t> index)
{
    if (index && *index >= m_matches.size())
        index.reset();
    // The colours are fixed when marks are built, so both the block that loses the current match
    // and the one that gains it have theirs dropped. An index past the end counts as none.
    if (m_currentMatch)
        dropMarks(m_matches[*m_currentMatch].block, m_matches[*m_currentMatch].block);
    m_currentMatch = index;
    if (index) {
        // Dropped after m_currentMatch is set and before revealMatch(), which builds the marks
        // again through matchRect() and must find the new current match.
        dropMarks(m_matches[*index].block, m_matches[*index].block);
        revealMatch(*index);
    }
    // revealMatch() does not scroll when the match is already in sight, so the block of the former
    // match may still lack marks here.
    placeMarks();
    viewport()->update();
}

QRectF TextBlocksView::matchRect(std::size_t index)
{
    if (index >= m_matches.size())
        return {};
    const core::TextMatch &match = m_matches[index];
    // Lays the block out first, so the tops and heights used below include its exact height.
    const TextMatchMarks &marks = marksOf(match.block);
    QRectF area;
    for (const QRectF &rect : marks.rectsOf(*laidOut(match.block).document, match))
        area |= rect;
    if (area.isNull()) // not found in the laid-out text: the whole block stands for it
        area = QRectF(0, 0, viewWidth(), m_heights.height(match.block));
    const auto sideways = m_sideways.find(match.block);
    // From document to viewport coordinates: 40 down in a block that begins at 1000, with the
    // view's top at 900, shows at 140.
    return area.translated(sideways == m_sideways.end() ? 0 : -sideways->second, blockTop(match.block) - top());
}

TextMatchMarks &TextBlocksView::marksOf(std::size_t block)
{
    LaidOut &entry = laidOut(block);
    if (!entry.marks) {
        const core::TextMatches::InBlock inBlock = m_matches.inBlock(block);
        std::optional<std::size_t> current;
        // The marks count matches within their block: match 57 in a block whose first match is 50
        // is number 7 there.
        if (m_currentMatch && m_matches[*m_currentMatch].block == block)
            current = *m_currentMatch - inBlock.first;
        const kit::SoftTheme &theme = kit::theme();
        entry.marks = std::make_unique<TextMatchMarks>(*entry.document, m_source->text(block), inBlock.matches, current,
                                                       TextMatchMarks::Colors{theme.findMatch, theme.findCurrentMatch});
    }
    return *entry.marks;
}

bool TextBlocksView::placeMarks()
{
    if (m_matches.empty())
        return false;
    bool placed = false;
    const std::size_t count = m_source ? m_source->count() : 0;
    double y = -m_anchorOffset;
    for (std::size_t i = m_anchor; i < count && y < viewport()->height(); y += m_heights.height(i), ++i) {
        const auto found = m_laidOut.find(i);
        // Blocks that still have marks are passed over, so marks must be dropped whenever their
        // matches or the current match change.
        if (found != m_laidOut.end() && !found->second.marks && !m_matches.inBlock(i).matches.empty()) {
            marksOf(i);
            placed = true;
        }
    }
    return placed;
}

bool TextBlocksView::dropMarks(std::size_t first, std::size_t last)
{
    bool dropped = false;
    // Goes through the cache and not the range, so a batch that spans a great many blocks costs no
    // more than the few laid out.
    for (auto &[block, entry] : m_laidOut)
        if (block >= first && block <= last && entry.marks) {
            entry.marks.reset();
            dropped = true;
        }
    return dropped;
}

void TextBlocksView::revealMatch(std::size_t index)
{
    // A third of the way down. Blocks that come into sight are measured on the way and may
    // move the match a little, so it is looked at again.
    const double height = viewport()->height();
    // The limit on passes ends the loop even if new measurements keep moving the match.
    for (int pass = 0; pass < 3; ++pass) {
        const QRectF area = matchRect(index);
        if (area.top() >= 0 && area.bottom() <= height)
            break;
        // In a view 600 high with its top at 2000, a match showing at 1500 moves the top to 3300
        // and then shows at 200.
        setTop(top() + area.top() - height / 3);
    }
    const std::size_t block = m_matches[index].block;
    const double wide = laidOut(block).contentWidth;
    const QRectF area = matchRect(index);
    if (wide > viewWidth() && (area.left() < 0 || area.right() > viewWidth())) {
        // The area already has the sideways offset taken off, so it is added back. With an offset
        // of 100, a left edge at 700 and a view of 600, the new offset is 600 and the match shows
        // at 200.
        const double sideways = m_sideways[block] + area.left() - viewWidth() / 3;
        m_sideways[block] = int(std::clamp(sideways, 0.0, wide - viewWidth()));
        // Brings the bar into line with the stored offset, which was changed here without going
        // through the bar.
        placeSidewaysBars();
    }
}

void TextBlocksView::appendMarks(QAbstractTextDocumentLayout::PaintContext &context, const LaidOut &laidOut)
{
    if (laidOut.marks)
        context.selections += laidOut.marks->marks();
}
