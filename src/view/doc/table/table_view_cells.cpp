// The table view's cells: picking, keys over cells, copying, the current cell's text and
// column widths by hand.
#include "core/table/selection_shapes.h"
#include "core/table/table_hit.h"
#include "core/table/text_ruler.h"
#include "kit/theme_host.h"
#include "view/doc/table/table_accessible.h"
#include "view/doc/table/table_copier.h"
#include "view/doc/table/table_fonts.h"
#include "view/doc/table/table_transformation.h"
#include "view/doc/table/table_view.h"

#include <QFutureWatcher>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The longest UTF-8 prefix of at most `bytes` bytes that ends on a character boundary.
std::string_view utf8Prefix(std::string_view text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    // text[bytes] is the first byte left out; the early return above keeps it in range. While it
    // is a continuation byte (10xxxxxx) the cut would split a character, so the cut moves back.
    // For "aéb" (61 C3 A9 62) and 2 bytes, A9 moves it to 1, C3 starts a character, and "a" is
    // returned.
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    return text.substr(0, bytes);
}

} // namespace

// The body runs before the members are destroyed, so the flag is already set when m_fitWorkers
// goes and waits for its threads.
TableView::~TableView()
{
    // The fit's worker stops at its next look, so the pool's end does not wait for a whole column.
    if (m_fitCancel)
        m_fitCancel->store(true);
}

void TableView::setSelection(const core::TableSelection &selection)
{
    // An unchanged selection causes no repaint, no signal and no accessibility notice, so callers
    // may pass their result without comparing first.
    if (selection == m_selection)
        return;
    m_selection = selection;
    update();
    emit selectionChanged();
    table_accessible::selectionChanged(this);
}

bool TableView::claimsShortcut(const QKeyEvent *event) const
{
    // Escape lets go of the cells before it may leave the screen.
    return m_ready && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !m_selection.empty();
}

// Returns true when the key is used up here and false when the caller may still give it another
// meaning. Copy counts as used even when nothing is selected.
bool TableView::selectionKey(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return true;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        // The change is made on a copy, because setSelection compares it with m_selection to tell
        // whether anything changed.
        core::TableSelection next = m_selection;
        next.pickAll();
        setSelection(next);
        return true;
    }
    if (claimsShortcut(event)) {
        core::TableSelection next = m_selection;
        next.clear();
        setSelection(next);
        return true;
    }
    // With a current cell the arrows move it, and Shift+arrows stretch the selection;
    // without one they keep panning.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (m_selection.empty() || (mods != Qt::NoModifier && mods != Qt::ShiftModifier))
        return false;
    long rows = 0, columns = 0;
    switch (event->key()) {
    case Qt::Key_Up: rows = -1; break;
    case Qt::Key_Down: rows = 1; break;
    case Qt::Key_Left: columns = -1; break;
    case Qt::Key_Right: columns = 1; break;
    default: return false;
    }
    core::TableSelection next = m_selection;
    next.moveBy(rows, columns, mods == Qt::ShiftModifier);
    setSelection(next);
    // Runs even if setSelection found nothing new, so an arrow key also brings back a current cell
    // that was panned out of view.
    keepCurrentCellInView();
    return true;
}

void TableView::keepCurrentCellInView()
{
    if (!m_ready || m_selection.empty())
        return;
    const core::GridCell cell = m_selection.current();
    // Selection row 0 is the heading, which has no data row, hence nullopt; selection row 5 is
    // data row 4. Columns shift the other way, because table column 0 is "No".
    const std::optional<std::size_t> row = cell.row == 0 ? std::nullopt : std::optional(cell.row - 1);
    apply(core::keepCellInView(panZoom(), m_geometry, row, cell.column + 1, viewSize()));
}

void TableView::clickAt(QPointF at, Qt::KeyboardModifiers modifiers)
{
    // The hit uses the geometry's numbering: data rows from 0, with "No" as column 0. A hit on row
    // 4, column 3 therefore becomes selection cell {5, 2}.
    const core::TableHit hit = core::hitTest(m_geometry, panZoom(), at.x(), at.y());
    const bool extend = modifiers & Qt::ShiftModifier;
    core::TableSelection next = m_selection;
    using Part = core::TableHit::Part;
    switch (hit.part) {
    case Part::Cell: next.pickCell({hit.row + 1, hit.column - 1}, extend); break;
    case Part::Heading: next.pickColumn(hit.column - 1, extend); break;
    case Part::RowNumber: next.pickRow(hit.row + 1, extend); break;
    case Part::Corner: next.pickAll(); break;
    case Part::ColumnEdge:
    case Part::Nothing: return;
    }
    setSelection(next);
}

void TableView::copySelection()
{
    if (m_ready && !m_selection.empty())
        m_copier->copy(m_source, m_selection.rect());
}

TableView::CurrentCellText TableView::currentCellText(int maxCharacters)
{
    CurrentCellText current;
    if (!m_ready || m_selection.empty())
        return current;
    const core::GridCell cell = m_selection.current();
    std::string scratch;
    std::string_view text;
    if (cell.row == 0)
        text = m_source->heading(cell.column, scratch);
    else if (cell.column < m_source->filledColumnCount(cell.row - 1))
        text = m_source->cell(cell.row - 1, cell.column, scratch);
    current.exists = true;
    // Four bytes a character at most: the cut is made before anything is laid out.
    const std::string_view shown = utf8Prefix(text, std::size_t(maxCharacters) * 4);
    current.text = table_style::oneLine(shown);
    // Must come before truncate, which would hide the excess. With a limit of 100, 300 ASCII bytes
    // pass the 400 byte cut whole, and only the length test reports them as cut.
    current.cut = shown.size() < text.size() || current.text.size() > maxCharacters;
    current.text.truncate(maxCharacters);
    const core::TextAdvances &advances = cell.row == 0 ? m_advances.heading : m_advances.cell;
    // A long text is one the table keeps and has measured when drawing it.
    const double width =
        text.size() > core::kLongTextBytes ? m_longTexts.ruler(text, advances).width() : advances.measure(text);
    const double room = m_geometry.columnWidth(cell.column + 1) - core::kTableGridLine - 2 * core::kTableCellPadding;
    // The first test is in table units, with half a unit of tolerance; the second is in view
    // pixels. A text 500 wide at scale 2 needs 1000 pixels and so fails in a view of 800, however
    // wide its column.
    current.notWhole = width > room + 0.5 || width * panZoom().scale > this->width();
    return current;
}

void TableView::paintSelection(QPainter &painter, const core::VisibleRange &range, const core::PanZoom &view)
{
    const core::SelectionShapes shapes = core::selectionShapes(m_selection, m_geometry, range);
    if (!shapes.headingVeil && !shapes.cellVeil && !shapes.current)
        return;
    const ViewOrigin origin(view, size());
    // Clamps both edges and takes the size from their difference, so a selection over a long table
    // does not hand its full extent to the painter.
    auto inView = [&](const core::Rect &r) {
        const double left = origin.clampedX(r.x), top = origin.clampedY(r.y);
        return QRectF(left, top, origin.clampedX(r.x + r.width) - left, origin.clampedY(r.y + r.height) - top);
    };
    const kit::SoftTheme &theme = kit::theme();
    for (const std::optional<core::Rect> &r : {shapes.headingVeil, shapes.cellVeil})
        if (r)
            painter.fillRect(inView(*r), theme.selectionVeil);
    if (shapes.current) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme.accentColor, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        // The pen is 2 wide and centred on the path, so insetting by 1 keeps the whole outline
        // inside the cell.
        painter.drawRect(inView(*shapes.current).adjusted(1, 1, -1, -1));
    }
}

void TableView::followPointer(QPointF at)
{
    if (!m_ready)
        return;
    const bool onEdge = core::hitTest(m_geometry, panZoom(), at.x(), at.y()).part == core::TableHit::Part::ColumnEdge;
    setCursor(onEdge ? Qt::SplitHCursor : Qt::OpenHandCursor);
}

void TableView::resizeColumnTo(double x)
{
    const double scale = panZoom().scale;
    // Pointer travel is in view pixels and is divided by the scale: from width 100, a drag of 60
    // pixels at scale 2 gives 130. Measuring from the start of the drag keeps the edge with the
    // pointer after it returns from below the minimum.
    const double width = std::max(core::kMinColumnWidth, m_resize.fromWidth + (x - m_resize.fromX) / scale);
    if (width == m_geometry.columnWidth(m_resize.column))
        return;
    m_geometry.setColumnWidth(m_resize.column, width);
    update();
    // The table's total width has changed, and the scroll bars depend on it.
    syncOverlays();
    emit columnResized(m_resize.column);
}

void TableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_ready) {
        const QPointF at = event->position();
        const core::TableHit hit = core::hitTest(m_geometry, panZoom(), at.x(), at.y());
        if (hit.part == core::TableHit::Part::ColumnEdge) {
            fitColumn(hit.column);
            return;
        }
    }
    // Qt delivers the second press of a double click here instead of to mousePressEvent, so it is
    // passed on to act as an ordinary press.
    mousePressEvent(event);
}

void TableView::fitColumn(std::size_t column)
{
    // Column 0 is "No", which the source does not have; column - 1 below would wrap around.
    if (!m_ready || column == 0 || column >= m_geometry.columnCount())
        return;
    // Only the latest fit counts, even when the earlier one was for another column.
    if (m_fitCancel)
        m_fitCancel->store(true);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_fitCancel = cancel;
    struct Fonts {
        core::TextAdvances heading, cell;
    };
    auto fonts = std::make_shared<Fonts>(Fonts{m_advances.heading, m_advances.cell});
    const int generation = m_generation;
    auto *watcher = new QFutureWatcher<double>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, column, cancel] {
        watcher->deleteLater();
        // The watcher also finishes for a cancelled fit, and the table may have been replaced
        // meanwhile; either way the width must not be applied.
        if (generation != m_generation || cancel->load())
            return;
        const double widest = core::TableGeometry::widthForContent(watcher->result());
        // The view's width is converted to table units: 800 pixels at scale 2 allow 400. The
        // minimum is applied last, so it wins when the view allows less.
        m_geometry.setColumnWidth(column, std::max(core::kMinColumnWidth, std::min(widest, width() / panZoom().scale)));
        update();
        syncOverlays();
        emit columnResized(column);
    });
    // The worker holds its own reference to the source, which keeps the table alive if the view
    // moves on to another.
    watcher->setFuture(QtConcurrent::run(&m_fitWorkers, [source = m_source, column, fonts, cancel] {
        return core::measureColumnWidth(*source, column - 1, {fonts->heading, fonts->cell, fonts->cell}, *cancel);
    }));
}
