/*
 * Paints a table that can be panned and zoomed, and turns mouse, wheel, key and gesture input into
 * moves of it. The position lives in the TableTransformation: a handler computes a new PanZoom,
 * apply() writes it, and changed() then repaints and brings the scroll bars and rows text up to
 * date. setSource() has the columns measured on a worker; until that ends m_ready is false and
 * code that needs the geometry holds back. Searches run on workers as well, and a generation
 * number kept with each job lets a late result be dropped.
 */
#include "view/doc/table/table_view.h"

#include "core/table/column_widths.h"
#include "kit/find_bar.h"
#include "core/table/table_hit.h"
#include "kit/theme_host.h"
#include "kit/spinner.h"
#include "view/doc/table/table_accessible.h"
#include "view/doc/table/table_copier.h"
#include "view/doc/table/table_fonts.h"
#include "view/doc/table/table_tool_row.h"
#include "view/doc/table/table_transformation.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QFutureWatcher>
#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPen>
#include <QPinchGesture>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kWheelStepFactor = 1.2; // one notch of the wheel
constexpr unsigned kMeasureThreads = 2;
constexpr double kWheelPanPixels = 3 * (core::kTableRowHeight + core::kTableGridLine); // a notch with Shift
} // namespace

// m_goTo and m_findBar start without a parent; addTool() below makes them children of the tool
// row, which then owns them.
TableView::TableView(TableTransformation *transformation, QWidget *parent)
    : QWidget(parent), m_transformation(transformation), m_spinner(new kit::Spinner(this)),
      m_headingFont(table_style::headingFont()), m_cellFont(table_style::cellFont()),
      m_numberFont(table_style::numberFont()), m_vbar(new QScrollBar(Qt::Vertical, this)),
      m_hbar(new QScrollBar(Qt::Horizontal, this)), m_tools(new TableToolRow(this)), m_goTo(new kit::CommandField),
      m_findBar(new kit::FindBar(QStringLiteral("Find in table"), nullptr)), m_copier(new TableCopier(this))
{
    table_accessible::install();
    setAccessibleName(QStringLiteral("Data table"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    setMouseTracking(true); // the split cursor over a heading's edge
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    grabGesture(Qt::PinchGesture);
    // Text sits vertically centred in its row; baselines are fixed per font.
    auto baseline = [](const QFont &font, double rowHeight) {
        // Half the spare height goes above the text, then the ascent leads down to the baseline: a
        // row of 40 with a font 16 high and an ascent of 12 gives (40 - 16) / 2 + 12 = 24.
        const QFontMetricsF metrics(font);
        return (rowHeight - metrics.height()) / 2 + metrics.ascent();
    };
    m_headingBaseline = baseline(m_headingFont, core::kTableHeadingHeight);
    m_cellBaseline = baseline(m_cellFont, core::kTableRowHeight);
    m_numberBaseline = baseline(m_numberFont, core::kTableRowHeight);
    m_advances = {table_style::advancesFor(m_headingFont), table_style::advancesFor(m_cellFont)};
    m_spinner->hide();

    // The bars draw in the application's scroll-bar style; keys stay with the table.
    for (QScrollBar *bar : {m_vbar, m_hbar}) {
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setCursor(Qt::ArrowCursor);
        bar->hide();
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { scrollTo(bar->orientation(), value); });
    }
    m_vbar->setAccessibleName(QStringLiteral("Scroll rows"));
    m_hbar->setAccessibleName(QStringLiteral("Scroll columns"));

    m_goTo->setAccessibleName(QStringLiteral("Go to row"));
    m_goTo->setPlaceholderText(QStringLiteral("Go to row"));
    m_goTo->setFixedWidth(160);
    m_tools->addTool(m_goTo);
    // Shift+Enter goes to the row as well: the field has no way back.
    connect(m_goTo, &kit::CommandField::accepted, this, [this] { goToRow(m_goTo->text()); });
    connect(m_goTo, &kit::CommandField::steppedBack, this, [this] { goToRow(m_goTo->text()); });
    connect(m_goTo, &kit::CommandField::closeRequested, this, &TableView::closeGoToRow);

    m_tools->addTool(m_findBar);
    connect(m_findBar->field(), &QLineEdit::textEdited, this, &TableView::search);
    connect(m_findBar, &kit::FindBar::next, this, [this] { stepMatch(false); });
    connect(m_findBar, &kit::FindBar::previous, this, [this] { stepMatch(true); });
    connect(m_findBar, &kit::FindBar::closeRequested, this, &TableView::closeFind);

    m_tools->addStatus(m_copier->progressLabel());
    connect(&kit::ThemeHost::instance(), &kit::ThemeHost::themeChanged, this, qOverload<>(&QWidget::update));

    connect(m_transformation, &TableTransformation::changed, this, [this] {
        update();
        syncOverlays();
    });
}

void TableView::setSource(std::shared_ptr<const core::TableSource> source)
{
    m_source = std::move(source);
    m_longTexts.clear();
    // Lowered before the calls below, so that syncOverlays() resets the scroll ranges and hides
    // the rows text instead of working from a geometry that is gone.
    m_ready = false;
    m_geometry = {};
    if (m_fitCancel)
        m_fitCancel->store(true);
    setSelection({});
    closeGoToRow();
    closeFind();
    syncOverlays();
    // Raised before the return for a null source, so that a measurement still running for the
    // previous table is dropped in that case too.
    const int generation = ++m_generation;
    m_spinner->show();
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    update();
    if (!m_source)
        return;
    // A new table keeps the zoom but starts at its top-left corner; the previous pan
    // could leave it wholly outside the view.
    apply({m_transformation->scale(), 0, 0});
    // Advance tables are read on the interface thread; measuring runs on workers.
    struct Fonts {
        core::TextAdvances heading, cell, number;
    };
    auto fonts = std::make_shared<Fonts>(Fonts{m_advances.heading, m_advances.cell, table_style::advancesFor(m_numberFont)});
    auto *watcher = new QFutureWatcher<core::TableGeometry>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        // Placed before the generation test, so that the watcher of a dropped job is freed as
        // well. Deleting it at once is not possible inside its own signal.
        watcher->deleteLater();
        // If one source starts as generation 1 and the next as 2, the first one's late result
        // compares 1 with 2 and is ignored.
        if (generation != m_generation)
            return;
        m_geometry = watcher->result();
        m_ready = true;
        // Selection row 0 is the heading, hence the + 1; the "No" column is not counted among the
        // columns.
        m_selection = core::TableSelection(m_source->rowCount() + 1, m_source->columnCount());
        m_spinner->hide();
        update();
        syncOverlays();
        // A view that is hidden when its table gets ready must not take the keyboard from the one
        // in use.
        if (isVisible())
            setFocus(Qt::OtherFocusReason);
        emit ready();
    });
    // The job captures the source and the fonts by shared pointer and not `this`, so it stays
    // valid if the view is destroyed or given another source meanwhile.
    watcher->setFuture(QtConcurrent::run([source = m_source, fonts] {
        const std::vector<double> widths =
            core::measureColumnWidths(*source, {fonts->heading, fonts->cell, fonts->number}, kMeasureThreads);
        return core::TableGeometry(widths, source->rowCount());
    }));
}

QLabel *TableView::rowsLabel() const { return m_tools->rowsLabel(); }
kit::CommandField *TableView::findField() const { return m_findBar->field(); }
QLabel *TableView::findPositionLabel() const { return m_findBar->countLabel(); }

// A table coordinate p is drawn at view pixel p * scale + tx or ty, so the offsets are in view
// pixels and turn negative as the table moves left or up.
core::PanZoom TableView::panZoom() const
{
    const QTransform t = m_transformation->toTransform();
    return {m_transformation->scale(), t.dx(), t.dy()};
}

core::VisibleRange TableView::visibleRange() const
{
    const core::PanZoom view = panZoom();
    if (!m_ready || view.scale <= 0)
        return {};
    // The view's rectangle is turned back into table coordinates: with ty = -300 and scale 1.5 its
    // top is at 300 / 1.5 = 200, and a height of 600 pixels covers 400 units.
    return m_geometry.visible({-view.tx / view.scale, -view.ty / view.scale, width() / view.scale, height() / view.scale});
}

void TableView::apply(const core::PanZoom &view)
{
    m_transformation->setFromTransform(QTransform(view.scale, 0, 0, view.scale, view.tx, view.ty));
}

core::RowSpan TableView::rowsInView() const
{
    if (!m_ready)
        return {};
    return core::rowsInView(m_geometry, panZoom(), viewSize());
}

void TableView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    syncOverlays();
}

// Derives the bars and the rows text from the current pan and zoom. scrollTo() goes the other way,
// from a bar to the pan, and the two must not set each other off.
void TableView::syncOverlays()
{
    const core::PanZoom view = panZoom();
    if (m_ready) {
        m_vrange = core::scrollRange(view.ty, m_geometry.height() * view.scale, height());
        m_hrange = core::scrollRange(view.tx, m_geometry.width() * view.scale, width());
    } else {
        m_vrange = m_hrange = {};
    }
    // Setting a range can change a bar's value, which would reach scrollTo() and write a rounded
    // offset back into the pan. The blocker stops the signal, and m_syncing makes scrollTo()
    // return should it be called all the same.
    m_syncing = true;
    for (auto [bar, range] : {std::pair{m_vbar, &m_vrange}, std::pair{m_hbar, &m_hrange}}) {
        const QSignalBlocker block(bar);
        bar->setRange(0, range->maximum);
        bar->setPageStep(range->pageStep);
        // One step moves about a row. In a very tall table a step of the bar stands for many
        // pixels: 30 / 50 would be cut to 0 and the step would do nothing, so it is at least 1.
        bar->setSingleStep(std::max(1, int((core::kTableRowHeight + core::kTableGridLine) * view.scale / range->pixelsPerStep)));
        // While the user holds the slider its value is left alone, so that rounding does not pull
        // it from under the pointer.
        if (!bar->isSliderDown())
            bar->setValue(range->value);
        bar->setVisible(range->needed);
    }
    m_syncing = false;
    const int thick = m_vbar->sizeHint().width();
    const int hThick = m_hbar->sizeHint().height();
    // Each bar stops short of the other when both are needed, so they do not overlap in the
    // corner.
    const int bottom = height() - (m_hrange.needed ? hThick : 0);
    m_vbar->setGeometry(width() - thick, 0, thick, bottom);
    m_hbar->setGeometry(0, height() - hThick, width() - (m_vrange.needed ? thick : 0), hThick);

    // Only a table with rows out of sight needs telling where the view is.
    QLabel *rows = m_tools->rowsLabel();
    if (m_ready && m_vrange.needed) {
        const QString text = QString::fromStdString(core::rowsInViewText(rowsInView(), m_geometry.rowCount()));
        // This runs at every pan and zoom, so an unchanged text is not set again.
        if (text != rows->text()) {
            rows->setText(text);
            rows->setAccessibleName(text);
        }
        rows->show();
    } else {
        rows->hide();
    }
}

void TableView::scrollTo(Qt::Orientation axis, int value)
{
    if (m_syncing || !m_ready)
        return;
    core::PanZoom view = panZoom();
    // m_vrange and m_hrange are those syncOverlays() last gave the bars, so the value is read in
    // the same units it was set in. The other axis keeps its offset.
    if (axis == Qt::Vertical)
        view.ty = core::offsetForScrollValue(value, m_vrange);
    else
        view.tx = core::offsetForScrollValue(value, m_hrange);
    apply(core::clampPan(view, tableSize(), viewSize()));
}

void TableView::openGoToRow()
{
    if (!m_ready || m_geometry.rowCount() == 0)
        return;
    // closeFind() may hand the focus to the table, so it has to come before the field takes it.
    closeFind();
    // Clears the red border and tooltip that a refused entry in goToRow() may have left.
    m_goTo->setStyleSheet({});
    m_goTo->setToolTip({});
    m_goTo->show();
    m_goTo->setFocus(Qt::ShortcutFocusReason);
    m_goTo->selectAll();
}

void TableView::closeGoToRow()
{
    // Asked before hide(), because hiding a focused widget takes the focus from it. The table
    // takes the focus back only if the field had it.
    const bool hadFocus = m_goTo->hasFocus();
    m_goTo->hide();
    m_goTo->clear();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
}

bool TableView::goToRow(const QString &text)
{
    // Before the table is ready there is no row count to check against, so any text is refused
    // like a wrong number.
    const auto row = m_ready ? core::parseRowNumber(text.toStdString(), m_geometry.rowCount()) : std::nullopt;
    if (!row) {
        // Refused in place: the text stays, marked, for the user to correct.
        m_goTo->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #F44336; }"));
        m_goTo->setToolTip(QStringLiteral("Not a row number"));
        m_goTo->selectAll();
        return false;
    }
    // Users count rows from 1 and the geometry from 0, so "1" brings row 0 to the top.
    apply(core::showRowAtTop(panZoom(), m_geometry, *row - 1, viewSize()));
    closeGoToRow();
    return true;
}

void TableView::openFind()
{
    if (!m_ready)
        return;
    closeGoToRow();
    m_findBar->open();
}

void TableView::closeFind()
{
    if (m_findCancel)
        m_findCancel->store(true);
    m_findCancel.reset();
    // The flag only asks the worker to stop; its finished signal still arrives. The new generation
    // makes that handler leave the cleared matches alone.
    ++m_findGeneration;
    const bool hadFocus = m_findBar->field()->hasFocus();
    m_findBar->hide();
    // clear() does not emit textEdited, so emptying the field does not start a search.
    m_findBar->field()->clear();
    m_findBar->setCountText({});
    m_matches.clear();
    m_currentMatch = 0;
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    update();
}

void TableView::search(const QString &text)
{
    // The next keystroke cancels the search before it.
    if (m_findCancel)
        m_findCancel->store(true);
    const int generation = ++m_findGeneration;
    m_matches.clear();
    m_currentMatch = 0;
    update();
    // An empty text ends the search with a blank count, but searched() is still emitted, as it is
    // after a search that ran to its end.
    if (text.isEmpty() || !m_source) {
        m_findCancel.reset();
        m_findBar->setCountText({});
        emit searched();
        return;
    }
    // Each search gets a flag of its own. Resetting a shared one to false could revive an earlier
    // search that had not yet noticed its cancellation.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_findCancel = cancel;
    auto *watcher = new QFutureWatcher<std::vector<core::CellRef>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_findGeneration)
            return;
        m_matches = watcher->result();
        const core::RowSpan rows = rowsInView();
        const core::VisibleRange range = visibleRange();
        // The visible range counts the "No" column as 0 while matches count source columns: a
        // first visible column of 3 is source column 2, and 0 stays 0 rather than wrapping below
        // zero.
        const std::size_t firstColumn = range.firstColumn > 0 ? range.firstColumn - 1 : 0;
        // The first match shown is looked for from the cell at the view's top left, so a search
        // goes on from where the user is reading.
        m_currentMatch = core::firstMatchFrom(m_matches, {rows.first, firstColumn});
        showMatch();
        emit searched();
    });
    watcher->setFuture(QtConcurrent::run([source = m_source, needle = text.toStdString(), cancel] {
        return core::findInTable(*source, needle, *cancel, kMeasureThreads);
    }));
}

void TableView::stepMatch(bool backwards)
{
    if (m_matches.empty())
        return;
    const std::size_t n = m_matches.size();
    // Steps wrap at both ends. Adding n before taking 1 keeps the unsigned index from passing
    // below zero: of 5 matches, back from 0 gives (0 + 5 - 1) % 5 = 4.
    m_currentMatch = backwards ? (m_currentMatch + n - 1) % n : (m_currentMatch + 1) % n;
    showMatch();
}

void TableView::showMatch()
{
    // Also reached with no matches, so that the count text is renewed then too.
    m_findBar->setCountText(QString::fromStdString(core::matchPositionText(m_currentMatch, m_matches.size())));
    if (!m_matches.empty()) {
        const core::CellRef cell = m_matches[m_currentMatch];
        // A heading is always in sight at the top: only its column is brought into view.
        const std::size_t row = cell.heading ? rowsInView().first : cell.row;
        // Matches count the source's columns and the geometry counts the "No" column first, hence
        // the + 1.
        apply(core::revealCell(panZoom(), m_geometry, row, cell.column + 1, viewSize()));
    }
    update();
}

void TableView::keyPressEvent(QKeyEvent *event)
{
    if (!m_ready)
        return QWidget::keyPressEvent(event);
    // Selection keys are offered the event first; the scrolling and zoom keys below get only what
    // selectionKey() leaves.
    if (selectionKey(event))
        return;
    // Keys of the number pad carry a modifier of their own, which would make the exact comparisons
    // below fail.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal: m_transformation->zoomIn(); return;
        case Qt::Key_Minus: m_transformation->zoomOut(); return;
        case Qt::Key_0: m_transformation->resetZoom(); return;
        case Qt::Key_G: openGoToRow(); return;
        case Qt::Key_F: openFind(); return;
        case Qt::Key_Home: apply(core::navigate(panZoom(), core::TableKey::CtrlHome, m_geometry, viewSize())); return;
        case Qt::Key_End: apply(core::navigate(panZoom(), core::TableKey::CtrlEnd, m_geometry, viewSize())); return;
        default: break;
        }
    }
    // Ctrl with plus often arrives with Shift held as well.
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_Plus) {
        m_transformation->zoomIn();
        return;
    }
    if (mods == Qt::NoModifier) {
        static const QHash<int, core::TableKey> keys{
            {Qt::Key_Up, core::TableKey::Up},         {Qt::Key_Down, core::TableKey::Down},
            {Qt::Key_Left, core::TableKey::Left},     {Qt::Key_Right, core::TableKey::Right},
            {Qt::Key_PageUp, core::TableKey::PageUp}, {Qt::Key_PageDown, core::TableKey::PageDown},
            {Qt::Key_Home, core::TableKey::Home},     {Qt::Key_End, core::TableKey::End},
        };
        if (const auto it = keys.find(event->key()); it != keys.end()) {
            apply(core::navigate(panZoom(), *it, m_geometry, viewSize()));
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void TableView::paintEvent(QPaintEvent *)
{
    if (!m_ready)
        return;
    const core::VisibleRange range = visibleRange();
    if (range.empty())
        return;
    QPainter painter(this);
    const core::PanZoom view = panZoom();
    paintTable(painter, range, view);
    // Drawn last, since the row numbers and headings lie over the cells that have moved beneath
    // them.
    paintFrozen(painter, range, view);
}

// The painter is handed coordinates measured from the view's top left, scaled only: the raster
// engine's fixed point ends near 33 million pixels, which a table with a giant cell passes.
TableView::ViewOrigin::ViewOrigin(const core::PanZoom &view, QSizeF size)
    : x(-view.tx / view.scale), y(-view.ty / view.scale), width(size.width() / view.scale), height(size.height() / view.scale)
{
}

// Edges far outside the view come in to just beyond it, where they still draw nothing.
double TableView::ViewOrigin::clampedX(double tableX) const { return std::clamp(tableX - x, -kBeyond, width + kBeyond); }
double TableView::ViewOrigin::clampedY(double tableY) const { return std::clamp(tableY - y, -kBeyond, height + kBeyond); }

// Called at the end of paintTable(), whose scaled transform it relies on: the pen widths and
// insets are table units and grow with the zoom. m_matches must be sorted, headings first and then
// by cell, for the walk and the binary search to work.
void TableView::paintMatches(QPainter &painter, const core::VisibleRange &range, const core::PanZoom &view)
{
    if (m_matches.empty())
        return;
    const ViewOrigin origin(view, size());
    const QPen outline(QColor(0xFF, 0x98, 0x00), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    QPen current = outline;
    current.setColor(QColor(0xE6, 0x51, 0x00));
    current.setWidthF(3);
    painter.setBrush(Qt::NoBrush);
    auto outlineCell = [&](std::vector<core::CellRef>::const_iterator it, double top, double height) {
        const std::size_t column = it->column + 1;
        if (column < range.firstColumn || column >= range.endColumn)
            return;
        const bool isCurrent = std::size_t(it - m_matches.begin()) == m_currentMatch;
        painter.setPen(isCurrent ? current : outline);
        // Half the pen's width plus half a unit, 3 / 2 + 0.5 = 2 and 2 / 2 + 0.5 = 1.5, keeps the
        // whole outline inside the cell.
        const double inset = isCurrent ? 2 : 1.5;
        const double left = origin.clampedX(m_geometry.columnLeft(column) + core::kTableGridLine);
        const double right = origin.clampedX(m_geometry.columnLeft(column) + m_geometry.columnWidth(column));
        painter.drawRect(QRectF(left, origin.clampedY(top), right - left, height).adjusted(inset, inset, -inset, -inset));
    };
    // Heading matches come first.
    auto it = m_matches.cbegin();
    for (; it != m_matches.cend() && it->heading; ++it)
        if (range.heading)
            outlineCell(it, core::kTableGridLine, m_geometry.rowTop(0) - core::kTableGridLine);
    // The strip of headings is painted with no rows at all and ends here.
    if (range.endRow <= range.firstRow)
        return;
    // Skips straight to the first match in a visible row, so the cost of a repaint depends on the
    // matches in the rows on screen and not on how many the table holds.
    it = std::lower_bound(it, m_matches.cend(), core::CellRef{range.firstRow, 0});
    for (; it != m_matches.cend() && it->row < range.endRow; ++it)
        outlineCell(it, m_geometry.rowTop(it->row), core::kTableRowHeight);
}

void TableView::paintFrozen(QPainter &painter, const core::VisibleRange &range, const core::PanZoom &view)
{
    // Where frozenOffset() differs from the pan, the row numbers or the headings have left their
    // place and are painted again over the table at the offset it gives.
    const double fx = core::frozenOffset(view.tx), fy = core::frozenOffset(view.ty);
    if (fx == view.tx && fy == view.ty)
        return; // nothing panned past: both are drawn where they lie
    auto paintAt = [&](core::VisibleRange part, double tx, double ty) { paintTable(painter, part, {view.scale, tx, ty}); };
    if (fx != view.tx && range.endRow > range.firstRow) {
        core::VisibleRange numbers = range;
        numbers.firstColumn = 0;
        numbers.endColumn = 1;
        numbers.heading = false;
        // The numbers are held sideways but move up and down with their rows; the headings below
        // do the reverse.
        paintAt(numbers, fx, view.ty);
    }
    if (fy != view.ty) {
        core::VisibleRange headings = range;
        headings.firstRow = headings.endRow = 0;
        headings.heading = true;
        paintAt(headings, view.tx, fy);
    }
    paintAt({0, 0, 0, 1, true}, fx, fy); // the "No" heading, over both
}

// Draws one part of the table: background, grid, texts, selection, then match outlines, each over
// the one before. paintFrozen() calls it again with a smaller range and a held offset, so
// positions have to come from `view` and not from panZoom().
void TableView::paintTable(QPainter &painter, const core::VisibleRange &range, const core::PanZoom &view)
{
    using core::kTableCellPadding;
    using core::kTableGridLine;
    const ViewOrigin origin(view, size());
    painter.setTransform(QTransform::fromScale(view.scale, view.scale));
    const double left = origin.clampedX(m_geometry.columnLeft(range.firstColumn));
    const double right = origin.clampedX(m_geometry.columnLeft(range.endColumn) + kTableGridLine);
    // Without the heading the part begins one grid line higher, so that the line above its first
    // row has its background too.
    const double top = origin.clampedY(range.heading ? 0 : m_geometry.rowTop(range.firstRow) - kTableGridLine);
    const double bottom = origin.clampedY(m_geometry.rowTop(range.endRow));
    painter.fillRect(QRectF(left, top, right - left, bottom - top), QColor::fromRgba(table_style::kRowColor));

    // Grid lines stay one device pixel wide at every scale, so none vanish when zoomed out:
    // every visible column's left line and the one after them, the lines above and below every visible row.
    QVector<QLineF> lines;
    // Columns need one line more than their number and the heading two: 5 columns and 20 rows make
    // 6 + 2 + 20 = 28, within the 29 reserved.
    lines.reserve(int(range.endColumn - range.firstColumn + range.endRow - range.firstRow) + 4);
    // Lines run through the middle of the space the geometry leaves for them.
    const double half = kTableGridLine / 2;
    for (size_t c = range.firstColumn; c <= range.endColumn; ++c) {
        const double x = origin.clampedX(m_geometry.columnLeft(c) + half);
        lines.append(QLineF(x, top, x, bottom));
    }
    if (range.heading) {
        lines.append(QLineF(left, origin.clampedY(half), right, origin.clampedY(half)));
        const double below = origin.clampedY(m_geometry.rowTop(0) - half);
        lines.append(QLineF(left, below, right, below));
    }
    for (size_t r = range.firstRow; r < range.endRow; ++r) {
        const double y = origin.clampedY(m_geometry.rowTop(r + 1) - half);
        lines.append(QLineF(left, y, right, y));
    }
    QPen gridPen(QColor::fromRgba(table_style::kGridColor), 0); // cosmetic
    painter.setPen(gridPen);
    painter.drawLines(lines);

    // Only the part of a long text that falls in the view is laid out; a short text that starts
    // farther left than any short text reaches is not drawn at all.
    constexpr double kShortTextReach = double(core::kLongTextBytes) * 64;
    auto drawText = [&](double x, double baseline, std::string_view utf8, const core::TextAdvances &advances) {
        if (utf8.empty())
            return;
        const double y = baseline - origin.y;
        if (utf8.size() <= core::kLongTextBytes) {
            // The reach allows 64 units for each byte a short text may have, so a text starting
            // farther left than that is taken to end before the view.
            if (x - origin.x > -kShortTextReach)
                painter.drawText(QPointF(x - origin.x, y), table_style::oneLine(utf8));
            return;
        }
        // The ruler works in distances from the text's own start. For a text starting at 100 in a
        // view spanning 1100 to 1900 it is asked for 1000 to 1800, and slice.x then places the
        // piece it returns.
        const core::TextRuler::Slice slice = m_longTexts.ruler(utf8, advances).visible(origin.x - x, origin.x + origin.width - x);
        if (slice.end > slice.begin)
            painter.drawText(QPointF(x + slice.x - origin.x, y), table_style::oneLine(utf8.substr(slice.begin, slice.end - slice.begin)));
    };
    auto textLeft = [&](size_t c) { return m_geometry.columnLeft(c) + kTableGridLine + kTableCellPadding; };
    // A column made narrower than its texts cuts them at its grid lines; the others need no clip.
    bool clipping = false;
    auto clipToColumn = [&](size_t c) {
        if (!m_geometry.cutsTexts(c)) {
            // Clipping is switched off only if an earlier column switched it on, which spares the
            // painter a change of state for every ordinary cell.
            if (std::exchange(clipping, false))
                painter.setClipping(false);
            return;
        }
        clipping = true;
        const double from = origin.clampedX(m_geometry.columnLeft(c) + kTableGridLine);
        const double to = origin.clampedX(m_geometry.columnLeft(c + 1));
        // The clip reaches beyond the view at top and bottom, so only the column's sides cut the
        // text.
        painter.setClipRect(QRectF(from, -ViewOrigin::kBeyond, to - from, origin.height + 2 * ViewOrigin::kBeyond));
    };
    // The source may build a text in this buffer, so each one is drawn before the next is fetched.
    std::string scratch;
    if (range.heading) {
        painter.setPen(QColor::fromRgba(table_style::kHeadingColor));
        painter.setFont(m_headingFont);
        const double baseline = kTableGridLine + m_headingBaseline;
        for (size_t c = range.firstColumn; c < range.endColumn; ++c) {
            clipToColumn(c);
            drawText(textLeft(c), baseline, c == 0 ? core::kRowNumberHeading : m_source->heading(c - 1, scratch),
                     m_advances.heading);
        }
    }
    painter.setPen(QColor::fromRgba(table_style::kCellColor));
    for (size_t r = range.firstRow; r < range.endRow; ++r) {
        const double rowTop = m_geometry.rowTop(r);
        size_t c = range.firstColumn;
        // The row number is not part of the source: column 0 is drawn here from r + 1, the number
        // goToRow() accepts, and the loop below goes on from column 1.
        if (c == 0) {
            painter.setFont(m_numberFont);
            clipToColumn(0);
            painter.drawText(QPointF(textLeft(0) - origin.x, rowTop + m_numberBaseline - origin.y), QString::number(qulonglong(r + 1)));
            ++c;
        }
        painter.setFont(m_cellFont);
        // Cells past the filled ones are not asked for. With 3 filled columns and a range ending
        // at 10, min(10, 3 + 1) = 4, so columns 1 to 3 are read; the + 1 is for the "No" column.
        const size_t filled = std::min(range.endColumn, m_source->filledColumnCount(r) + 1);
        for (; c < filled; ++c) {
            clipToColumn(c);
            drawText(textLeft(c), rowTop + m_cellBaseline, m_source->cell(r, c - 1, scratch), m_advances.cell);
        }
    }
    // The last column drawn may have left its clip on, which would cut off the selection and the
    // match outlines.
    painter.setClipping(false);
    paintSelection(painter, range, view);
    paintMatches(painter, range, view);
}

void TableView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_ready)
        return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    const QPointF at = event->position();
    const core::TableHit hit = core::hitTest(m_geometry, panZoom(), at.x(), at.y());
    if (hit.part == core::TableHit::Part::ColumnEdge) {
        m_gesture = Gesture::Resizing;
        // The pointer's x and the column's width at the press are kept for resizeColumnTo() to
        // work from during the drag.
        m_resize = {hit.column, at.x(), m_geometry.columnWidth(hit.column)};
        return;
    }
    // A press is not yet a click or a pan: moving far enough makes it Panning, and a release
    // before that is a click.
    m_gesture = Gesture::Pressing;
    m_pressAt = m_dragFrom = at;
    setCursor(Qt::ClosedHandCursor);
}

void TableView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    switch (m_gesture) {
    case Gesture::Idle:
        followPointer(at);
        return QWidget::mouseMoveEvent(event);
    case Gesture::Resizing: resizeColumnTo(at.x()); return;
    case Gesture::Pressing:
        // A hand that shakes a little still clicks.
        if ((at - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return;
        m_gesture = Gesture::Panning;
        break;
    case Gesture::Panning: break;
    }
    // On the move that starts the pan, m_dragFrom is still the press point, so the distance used
    // up by the threshold is made good. After that each move adds only its own step.
    const QPointF delta = at - m_dragFrom;
    m_dragFrom = at;
    apply(core::panBy(panZoom(), delta.x(), delta.y(), tableSize(), viewSize()));
}

void TableView::mouseReleaseEvent(QMouseEvent *event)
{
    const Gesture ended = std::exchange(m_gesture, Gesture::Idle);
    // The click counts where the button went down, not where a small tremble ended. m_ready is
    // asked again because a new source may have come between press and release.
    if (ended == Gesture::Pressing && event->button() == Qt::LeftButton && m_ready)
        clickAt(m_pressAt, event->modifiers());
    setCursor(Qt::OpenHandCursor);
    // Runs after the open hand is set, so that it can put another cursor in its place.
    followPointer(event->position());
    QWidget::mouseReleaseEvent(event);
}

void TableView::wheelEvent(QWheelEvent *event)
{
    if (!m_ready)
        return;
    // A touch-pad's two-finger scroll pans; a mouse wheel zooms around the pointer; with
    // Shift either pans sideways (some systems turn Shift+wheel into a horizontal delta).
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ShiftModifier) && !(mods & Qt::ControlModifier)) {
        const QPoint pixels = event->pixelDelta(), angle = event->angleDelta();
        double dx = 0;
        // Touch-pads report pixels, which are used as they are. A wheel reports angles, 120 to a
        // notch, so -120 gives -1 * kWheelPanPixels. The vertical delta is preferred and the
        // horizontal one taken when it is 0.
        if (!pixels.isNull())
            dx = pixels.y() != 0 ? pixels.y() : pixels.x();
        else
            dx = (angle.y() != 0 ? angle.y() : angle.x()) / 120.0 * kWheelPanPixels;
        apply(core::panBy(panZoom(), dx, 0, tableSize(), viewSize()));
    } else if (!event->pixelDelta().isNull() && !(mods & Qt::ControlModifier)) {
        apply(core::panBy(panZoom(), event->pixelDelta().x(), event->pixelDelta().y(), tableSize(), viewSize()));
    } else {
        // Ctrl brings touch-pad scrolling here as well. The factor is a power of the notches: two
        // give 1.2 * 1.2 = 1.44, and a notch back undoes a notch forward, short of the limits.
        const double notches = event->angleDelta().y() / 120.0;
        if (notches == 0)
            return;
        const QPointF at = event->position();
        apply(core::zoomAround(panZoom(), std::pow(kWheelStepFactor, notches), at.x(), at.y(), tableSize(), viewSize()));
    }
    event->accept();
}

bool TableView::event(QEvent *event)
{
    // Accepting the override makes Qt deliver the key to this widget as a key press instead of
    // triggering a shortcut that uses the same keys.
    if (event->type() == QEvent::ShortcutOverride && claimsShortcut(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::NativeGesture && m_ready) {
        auto *native = static_cast<QNativeGestureEvent *>(event);
        if (native->gestureType() == Qt::ZoomNativeGesture) {
            const QPointF at = native->position();
            // The native value is a change and not a factor: 0.05 means 1.05 times the present
            // scale.
            apply(core::zoomAround(panZoom(), 1.0 + native->value(), at.x(), at.y(), tableSize(), viewSize()));
            return true;
        }
    }
    if (event->type() == QEvent::Gesture && m_ready) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
            // The centre is in screen coordinates, while zoomAround() needs the point in the view.
            const QPointF at = mapFromGlobal(pinch->centerPoint());
            // scaleFactor() is the change since the last step; the pinch's total would apply the
            // earlier steps again each time.
            apply(core::zoomAround(panZoom(), pinch->scaleFactor(), at.x(), at.y(), tableSize(), viewSize()));
            gestures->accept(pinch);
            return true;
        }
    }
    return QWidget::event(event);
}
