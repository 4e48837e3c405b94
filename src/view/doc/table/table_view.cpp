#include "view/doc/table/table_view.h"

#include "core/table/column_widths.h"
#include "kit/spinner.h"
#include "view/doc/table/table_fonts.h"
#include "view/doc/table/table_transformation.h"

#include <QFontMetricsF>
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
} // namespace

TableView::TableView(TableTransformation *transformation, QWidget *parent)
    : QWidget(parent), m_transformation(transformation), m_spinner(new kit::Spinner(this)),
      m_headingFont(table_style::headingFont()), m_cellFont(table_style::cellFont()),
      m_numberFont(table_style::numberFont())
{
    setAccessibleName(QStringLiteral("Data table"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    grabGesture(Qt::PinchGesture);
    // Text sits vertically centred in its row; baselines are fixed per font.
    auto baseline = [](const QFont &font, double rowHeight) {
        const QFontMetricsF metrics(font);
        return (rowHeight - metrics.height()) / 2 + metrics.ascent();
    };
    m_headingBaseline = baseline(m_headingFont, core::kTableHeadingHeight);
    m_cellBaseline = baseline(m_cellFont, core::kTableRowHeight);
    m_numberBaseline = baseline(m_numberFont, core::kTableRowHeight);
    m_advances = {table_style::advancesFor(m_headingFont), table_style::advancesFor(m_cellFont)};
    m_spinner->hide();
    connect(m_transformation, &TableTransformation::changed, this, qOverload<>(&QWidget::update));
}

void TableView::setSource(std::shared_ptr<const core::TableSource> source)
{
    m_source = std::move(source);
    m_longTexts.clear();
    m_ready = false;
    m_geometry = {};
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
        watcher->deleteLater();
        if (generation != m_generation)
            return;
        m_geometry = watcher->result();
        m_ready = true;
        m_spinner->hide();
        update();
        emit ready();
    });
    watcher->setFuture(QtConcurrent::run([source = m_source, fonts] {
        const std::vector<double> widths =
            core::measureColumnWidths(*source, {fonts->heading, fonts->cell, fonts->number}, kMeasureThreads);
        return core::TableGeometry(widths, source->rowCount());
    }));
}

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
    return m_geometry.visible({-view.tx / view.scale, -view.ty / view.scale, width() / view.scale, height() / view.scale});
}

void TableView::apply(const core::PanZoom &view)
{
    m_transformation->setFromTransform(QTransform(view.scale, 0, 0, view.scale, view.tx, view.ty));
}

void TableView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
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
    painter.setTransform(QTransform(view.scale, 0, 0, view.scale, view.tx, view.ty));
    paintTable(painter, range, view);
}

void TableView::paintTable(QPainter &painter, const core::VisibleRange &range, const core::PanZoom &view)
{
    using core::kTableCellPadding;
    using core::kTableGridLine;
    const double left = m_geometry.columnLeft(range.firstColumn);
    const double right = m_geometry.columnLeft(range.endColumn) + kTableGridLine;
    const double top = range.heading ? 0 : m_geometry.rowTop(range.firstRow) - kTableGridLine;
    const double bottom = m_geometry.rowTop(range.endRow);
    painter.fillRect(QRectF(left, top, right - left, bottom - top), QColor::fromRgba(table_style::kRowColor));

    // Grid lines stay one device pixel wide at every scale, so none vanish when zoomed out:
    // every visible column's left line and the one after them, the lines above and below every visible row.
    QVector<QLineF> lines;
    lines.reserve(int(range.endColumn - range.firstColumn + range.endRow - range.firstRow) + 4);
    const double half = kTableGridLine / 2;
    for (size_t c = range.firstColumn; c <= range.endColumn; ++c) {
        const double x = m_geometry.columnLeft(c) + half;
        lines.append(QLineF(x, top, x, bottom));
    }
    if (range.heading) {
        lines.append(QLineF(left, half, right, half));
        lines.append(QLineF(left, m_geometry.rowTop(0) - half, right, m_geometry.rowTop(0) - half));
    }
    for (size_t r = range.firstRow; r < range.endRow; ++r) {
        const double y = m_geometry.rowTop(r + 1) - half;
        lines.append(QLineF(left, y, right, y));
    }
    QPen gridPen(QColor::fromRgba(table_style::kGridColor), 0); // cosmetic
    painter.setPen(gridPen);
    painter.drawLines(lines);

    // Only the part of a long text that falls in the view is laid out.
    const double viewLeft = -view.tx / view.scale, viewRight = (width() - view.tx) / view.scale;
    auto drawText = [&](double x, double baseline, std::string_view utf8, const core::TextAdvances &advances) {
        if (utf8.empty())
            return;
        if (utf8.size() <= core::kLongTextBytes) {
            painter.drawText(QPointF(x, baseline), table_style::oneLine(utf8));
            return;
        }
        const core::TextRuler::Slice slice = m_longTexts.ruler(utf8, advances).visible(viewLeft - x, viewRight - x);
        if (slice.end > slice.begin)
            painter.drawText(QPointF(x + slice.x, baseline), table_style::oneLine(utf8.substr(slice.begin, slice.end - slice.begin)));
    };
    auto textLeft = [&](size_t c) { return m_geometry.columnLeft(c) + kTableGridLine + kTableCellPadding; };
    std::string scratch;
    if (range.heading) {
        painter.setPen(QColor::fromRgba(table_style::kHeadingColor));
        painter.setFont(m_headingFont);
        const double baseline = kTableGridLine + m_headingBaseline;
        for (size_t c = range.firstColumn; c < range.endColumn; ++c)
            drawText(textLeft(c), baseline, c == 0 ? core::kRowNumberHeading : m_source->heading(c - 1, scratch),
                     m_advances.heading);
    }
    painter.setPen(QColor::fromRgba(table_style::kCellColor));
    for (size_t r = range.firstRow; r < range.endRow; ++r) {
        const double rowTop = m_geometry.rowTop(r);
        size_t c = range.firstColumn;
        if (c == 0) {
            painter.setFont(m_numberFont);
            painter.drawText(QPointF(textLeft(0), rowTop + m_numberBaseline), QString::number(qulonglong(r + 1)));
            ++c;
        }
        painter.setFont(m_cellFont);
        const size_t filled = std::min(range.endColumn, m_source->filledColumnCount(r) + 1);
        for (; c < filled; ++c)
            drawText(textLeft(c), rowTop + m_cellBaseline, m_source->cell(r, c - 1, scratch), m_advances.cell);
    }
}

void TableView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_ready)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    m_dragFrom = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void TableView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QWidget::mouseMoveEvent(event);
    const QPointF delta = event->position() - m_dragFrom;
    m_dragFrom = event->position();
    apply(core::panBy(panZoom(), delta.x(), delta.y(), tableSize(), viewSize()));
}

void TableView::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    QWidget::mouseReleaseEvent(event);
}

void TableView::wheelEvent(QWheelEvent *event)
{
    if (!m_ready)
        return;
    // A touch-pad's two-finger scroll pans; a mouse wheel zooms around the pointer.
    if (!event->pixelDelta().isNull() && !(event->modifiers() & Qt::ControlModifier)) {
        apply(core::panBy(panZoom(), event->pixelDelta().x(), event->pixelDelta().y(), tableSize(), viewSize()));
    } else {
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
    if (event->type() == QEvent::NativeGesture && m_ready) {
        auto *native = static_cast<QNativeGestureEvent *>(event);
        if (native->gestureType() == Qt::ZoomNativeGesture) {
            const QPointF at = native->position();
            apply(core::zoomAround(panZoom(), 1.0 + native->value(), at.x(), at.y(), tableSize(), viewSize()));
            return true;
        }
    }
    if (event->type() == QEvent::Gesture && m_ready) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
            const QPointF at = mapFromGlobal(pinch->centerPoint());
            apply(core::zoomAround(panZoom(), pinch->scaleFactor(), at.x(), at.y(), tableSize(), viewSize()));
            gestures->accept(pinch);
            return true;
        }
    }
    return QWidget::event(event);
}
