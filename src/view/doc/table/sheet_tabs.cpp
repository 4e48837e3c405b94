/*
 * Draws a row of sheet tabs and turns mouse, wheel and keyboard input into a chosen sheet.
 * m_layout decides which tabs are placed and where; relayout() copies its answer into the scroll
 * bar and into m_faces, which painting reads, so a changed layout or selection shows only after
 * relayout(). User choices pass through choose(), which updates the selection before it emits
 * chosen(), while setSelected() moves the selection without that signal. An index of -1 stands for
 * no tab.
 */
#include "view/doc/table/sheet_tabs.h"

#include "kit/soft_theme.h"
#include "kit/text_style.h"
#include "kit/theme_host.h"
#include "view/doc/table/sheet_tabs_accessible.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {
constexpr int kTabPaddingX = 14;
constexpr int kTabHeight = 32;
constexpr int kMaxTabWidth = 240; // longer names are elided
constexpr int kSelectedBar = 2;
constexpr int kRowInsetX = 12;
constexpr int kRowInsetTop = 4;
constexpr int kTabSpacing = 2;
constexpr int kWheelStep = 120;            // one notch of a mouse wheel moves one tab
constexpr QRgb kSelectedVeil = 0x1A2196F3; // the accent at a tenth
constexpr QRgb kHoverVeil = 0x0F000000;

QFont tabFont(bool selected) { return kit::TextStyle{.weight = selected ? 600 : 400, .pixelSize = 13}.font(); }

// Rounded at the top only: the tab stands on the table below it.
QPainterPath tabPath(const QRectF &face, qreal cornerRadius)
{
    // Half the height is the limit for a large theme radius: a face 31.5 high is rounded by at
    // most 15.75.
    const qreal radius = std::min<qreal>(cornerRadius, face.height() / 2);
    QPainterPath path;
    path.moveTo(face.bottomLeft());
    path.lineTo(face.left(), face.top() + radius);
    path.quadTo(face.topLeft(), {face.left() + radius, face.top()});
    path.lineTo(face.right() - radius, face.top());
    path.quadTo(face.topRight(), {face.right(), face.top() + radius});
    path.lineTo(face.bottomRight());
    path.closeSubpath();
    return path;
}
} // namespace

SheetTabs::SheetTabs(QWidget *parent)
    : QWidget(parent), m_bar(new QScrollBar(Qt::Horizontal, this)), m_metrics(tabFont(true)),
      m_layout({.insetLeft = kRowInsetX, .insetRight = kRowInsetX, .spacing = kTabSpacing})
{
    sheet_tabs_accessible::install();
    setAccessibleName(QStringLiteral("Sheets"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Room for the scroll bar is kept even while it is hidden, so the strip's height does not
    // change when the tabs begin to overflow.
    setFixedHeight(kRowInsetTop + kTabHeight + m_bar->sizeHint().height());
    // Without tracking, moves arrive only while a button is held, and hovering would go unnoticed.
    setMouseTracking(true);
    // Tab reaches the chosen tab; the arrows move between tabs.
    setFocusPolicy(Qt::StrongFocus);
    m_bar->setAccessibleName(QStringLiteral("Scroll sheets"));
    m_bar->setFocusPolicy(Qt::NoFocus);
    // The bar counts tabs, not pixels: its value is the index of the first tab shown.
    m_bar->setSingleStep(1);
    m_bar->hide();
    connect(m_bar, &QScrollBar::valueChanged, this, &SheetTabs::scrollTo);
    connect(&kit::ThemeHost::instance(), &kit::ThemeHost::themeChanged, this, qOverload<>(&QWidget::update));
    m_layout.reset(0, [this](int index) { return measure(index); });
    hide();
}

void SheetTabs::setSheets(const QStringList &names)
{
    m_names = names;
    ++m_generation;
    // Indices into the old names mean nothing now; the caller selects a sheet again after this.
    m_selected = m_hovered = m_pressed = -1;
    m_layout.reset(int(names.size()), [this](int index) { return measure(index); });
    relayout();
    sheet_tabs_accessible::sheetsChanged(this);
    setVisible(names.size() > 1);
}

void SheetTabs::setSelected(int index)
{
    if (index < 0 || index >= count())
        index = -1;
    const bool changed = index != m_selected;
    m_selected = index;
    m_layout.reveal(index);
    // Needed even when the index is unchanged, since reveal() may have scrolled the row.
    relayout();
    if (changed)
        sheet_tabs_accessible::selectionChanged(this, m_selected);
}

// Emits chosen() for the tab that is already selected too; an index out of range is ignored.
void SheetTabs::choose(int index)
{
    if (index < 0 || index >= count())
        return;
    setSelected(index);
    emit chosen(index);
}

void SheetTabs::focusTab(int index)
{
    if (index < 0 || index >= count())
        return;
    setFocus(Qt::TabFocusReason);
    // A strip that already has the focus gets no focus-in event, so after a click the origin would
    // still be Mouse.
    m_focusOrigin = FocusOrigin::Keyboard;
    if (index != m_selected)
        choose(index);
    else
        setSelected(index);
    update();
}

void SheetTabs::focusSelected()
{
    if (m_selected >= 0)
        focusTab(m_selected);
}

QRect SheetTabs::tabRect(int index) const
{
    const core::SheetTabsLayout::Placed *tab = m_layout.find(index);
    if (!tab)
        return {};
    // Cut to the visible strip, so a partly scrolled tab answers only for the part that shows.
    return QRect(tab->left, tabTop(), tab->width, kTabHeight) & QRect(0, 0, width(), stripHeight());
}

int SheetTabs::tabAt(const QPoint &pos) const
{
    // The layout looks at x alone; the rectangle test then rejects points above or below the tab.
    const int index = m_layout.indexAt(pos.x());
    return tabRect(index).contains(pos) ? index : -1;
}

int SheetTabs::measure(int index) const
{
    // The wider weight for every tab, so choosing one moves nothing; 2 for the face's half-pixel insets.
    const qreal advance = m_metrics.horizontalAdvance(m_names.value(index));
    // An advance of 50.3 gives 51 + 28 + 2 = 81, and a name wider than the limit gives 240 + 28 +
    // 2 = 270.
    return int(std::ceil(std::min<qreal>(advance, kMaxTabWidth))) + 2 * kTabPaddingX + 2;
}

// Asks relative to this widget because isVisible() would be false for the bar while the strip
// itself is hidden.
int SheetTabs::stripHeight() const { return height() - (m_bar->isVisibleTo(this) ? m_bar->height() : 0); }

// As the tabs have always stood: centred in what the scroll bar leaves below the inset.
int SheetTabs::tabTop() const { return kRowInsetTop + (stripHeight() - kRowInsetTop - kTabHeight) / 2; }

void SheetTabs::scrollTo(int first)
{
    m_layout.scrollTo(first);
    relayout();
}

void SheetTabs::relayout()
{
    {
        // Without the blocker, setting the range or value could emit valueChanged and come back
        // here through scrollTo().
        const QSignalBlocker blocker(m_bar);
        m_bar->setRange(0, m_layout.lastFirst());
        // One less than the tabs placed, so paging keeps an overlap: 6 placed give a step of 5,
        // and a single one still gives 1.
        m_bar->setPageStep(std::max<int>(1, int(m_layout.placed().size()) - 1));
        m_bar->setValue(m_layout.first());
        m_bar->setVisible(m_layout.overflows());
    }
    m_faces.clear();
    for (const core::SheetTabsLayout::Placed &tab : m_layout.placed()) {
        const QRect place(tab.left, tabTop(), tab.width, kTabHeight);
        const qreal textWidth = place.width() - 1 - 2 * kTabPaddingX;
        // The selected tab is drawn in the heavier weight, so its text is cut with that font; this
        // is why a new selection needs new faces.
        const QString text = QFontMetricsF(tabFont(tab.index == m_selected))
                                 .elidedText(m_names.value(tab.index), Qt::ElideRight, textWidth);
        m_faces.append({tab.index, place, text});
    }
    update();
}

void SheetTabs::setHovered(int index)
{
    // Mouse moves come often; only a change of tab costs a repaint.
    if (index == m_hovered)
        return;
    m_hovered = index;
    if (index >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    update();
}

bool SheetTabs::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int index = tabAt(help->pos());
        // The tip gives the full name, which the tab may have elided, and goes away once the
        // pointer leaves the tab's rectangle.
        if (index >= 0)
            QToolTip::showText(help->globalPos(), m_names.value(index), this, tabRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void SheetTabs::paintEvent(QPaintEvent *)
{
    const kit::SoftTheme &theme = kit::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect strip(0, 0, width(), stripHeight());
    for (const Face &face : m_faces) {
        const bool selected = face.index == m_selected;
        // The half-pixel inset lets the outline fall on whole pixels; the bottom edge stays put so
        // the tab meets what is below.
        const QRectF rect = QRectF(face.place).adjusted(0.5, 0.5, -0.5, 0);
        painter.save();
        // Keeps the outline's 1.5-wide pen inside its own tab and a partly scrolled tab inside the
        // strip.
        painter.setClipRect(face.place & strip);
        const QPainterPath path = tabPath(rect, theme.cornerRadius);
        if (selected) {
            QColor veil = theme.accentColor;
            // Only the alpha is used, 0x1A or 26 of 255; the colour itself follows the theme's
            // accent.
            veil.setAlpha(qAlpha(kSelectedVeil));
            painter.fillPath(path, veil);
            painter.fillRect(QRectF(rect.left(), rect.bottom() - kSelectedBar, rect.width(), kSelectedBar),
                             theme.accentColor);
        } else if (face.index == m_hovered || face.index == m_pressed) {
            painter.fillPath(path, theme.text(kHoverVeil));
        }
        if (selected && hasKeyboardFocus()) {
            painter.setPen(QPen(theme.accentColor, 1.5));
            painter.drawPath(path);
        }
        painter.setFont(tabFont(selected));
        painter.setPen(theme.text(selected ? kit::colors::kBlack87 : kit::colors::kBlack54));
        // The width left is the place less 1 and both paddings, the same textWidth relayout()
        // elided to. The bottom is raised by the selected bar's height on every tab, so the text
        // does not jump on selection.
        painter.drawText(rect.adjusted(kTabPaddingX, 0, -kTabPaddingX, -kSelectedBar),
                         Qt::AlignCenter | Qt::TextSingleLine, face.text);
        painter.restore();
    }
}

void SheetTabs::resizeEvent(QResizeEvent *)
{
    const int barHeight = m_bar->sizeHint().height();
    m_bar->setGeometry(0, height() - barHeight, width(), barHeight);
    // The new width has to be set before reveal(), which works out the scroll position from it,
    // and the faces are rebuilt last.
    m_layout.setViewWidth(width());
    m_layout.reveal(m_selected);
    relayout();
}

void SheetTabs::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const int step = key == Qt::Key_Left    ? -1
                     : key == Qt::Key_Right ? 1
                     : key == Qt::Key_Home  ? -INT_MAX
                     : key == Qt::Key_End   ? INT_MAX
                                            : 0;
    if (step != 0 && event->modifiers() == Qt::NoModifier && count() > 0) {
        // With nothing selected, Right starts before the first tab and Left after the last: of 5
        // sheets, Right goes to -1 + 1 = 0 and Left to 5 - 1 = 4.
        const int from = m_selected >= 0 ? m_selected : (step > 0 ? -1 : count());
        // Added in 64 bits because End from tab 2 is 2 + INT_MAX, which overflows an int; the
        // clamp then gives the last tab. Arrows stop at the ends and do not wrap.
        focusTab(int(std::clamp<qint64>(qint64(from) + step, 0, count() - 1)));
        return;
    }
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && m_selected >= 0) {
        choose(m_selected);
        return;
    }
    QWidget::keyPressEvent(event);
}

void SheetTabs::mousePressEvent(QMouseEvent *event)
{
    // m_pressed is assigned only for the left button; a press beside the tabs leaves it at -1 and
    // goes to the base class.
    if (event->button() != Qt::LeftButton || (m_pressed = tabAt(event->position().toPoint())) < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_focusOrigin = FocusOrigin::Mouse;
    update();
}

void SheetTabs::mouseMoveEvent(QMouseEvent *event) { setHovered(tabAt(event->position().toPoint())); }

void SheetTabs::mouseReleaseEvent(QMouseEvent *event)
{
    // The press is cleared before choose(), so slots of chosen() find none pending. Releasing away
    // from the pressed tab chooses nothing.
    const int pressed = std::exchange(m_pressed, -1);
    update();
    if (event->button() == Qt::LeftButton && pressed >= 0 && tabAt(event->position().toPoint()) == pressed)
        choose(pressed);
}

void SheetTabs::leaveEvent(QEvent *event)
{
    setHovered(-1);
    QWidget::leaveEvent(event);
}

void SheetTabs::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // The larger axis counts, so a sideways wheel scrolls too. Fine-grained deltas add up: three
    // of 50 make 150, which moves one tab and keeps 30 for later.
    m_wheelRemainder += std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    const int steps = m_wheelRemainder / kWheelStep;
    m_wheelRemainder -= steps * kWheelStep;
    if (steps != 0)
        scrollTo(m_layout.first() - steps); // away from the user, or to the left: towards the first sheet
    // Accepted even when no full step was reached, so the event does not go on to scroll a parent.
    event->accept();
}

void SheetTabs::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    m_focusOrigin =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason
            ? FocusOrigin::Keyboard
            : FocusOrigin::Mouse;
    // The wheel may have scrolled the selected tab out of view, so it is brought back when the
    // focus arrives.
    if (m_selected >= 0) {
        m_layout.reveal(m_selected);
        relayout();
    }
    QWidget::focusInEvent(event);
    sheet_tabs_accessible::focusChanged(this, m_selected);
}

void SheetTabs::focusOutEvent(QFocusEvent *event)
{
    // The keyboard outline depends on the focus and has to be painted away.
    update();
    QWidget::focusOutEvent(event);
}
