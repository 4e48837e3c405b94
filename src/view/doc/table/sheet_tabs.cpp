#include "view/doc/table/sheet_tabs.h"

#include "kit/soft_theme.h"
#include "kit/text_style.h"
#include "kit/theme_host.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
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
constexpr QRgb kSelectedVeil = 0x1A2196F3; // the accent at a tenth
constexpr QRgb kHoverVeil = 0x0F000000;

QFont tabFont(bool selected)
{
    return kit::TextStyle{.weight = selected ? 600 : 400, .pixelSize = 13}.font();
}
} // namespace

SheetTab::SheetTab(const QString &name, QWidget *parent) : QAbstractButton(parent)
{
    setText(name);
    setAccessibleName(name);
    setToolTip(name);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&kit::ThemeHost::instance(), &kit::ThemeHost::themeChanged, this, qOverload<>(&QWidget::update));
    // Tab reaches the chosen tab only; the arrows move between tabs.
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QAbstractButton::toggled, this,
            [this](bool checked) { setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus); });
}

QSize SheetTab::sizeHint() const
{
    const QFontMetricsF metrics(tabFont(true)); // the wider weight, so choosing a tab moves nothing
    const int textWidth = int(std::ceil(std::min<qreal>(metrics.horizontalAdvance(text()), kMaxTabWidth)));
    return {textWidth + 2 * kTabPaddingX + 2, kTabHeight}; // 2: the face's half-pixel insets, rounded up
}

void SheetTab::paintEvent(QPaintEvent *)
{
    const kit::SoftTheme &theme = kit::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, 0);
    const qreal radius = std::min<qreal>(theme.cornerRadius, face.height() / 2);
    // Rounded at the top only: the tab stands on the table below it.
    QPainterPath path;
    path.moveTo(face.bottomLeft());
    path.lineTo(face.left(), face.top() + radius);
    path.quadTo(face.topLeft(), {face.left() + radius, face.top()});
    path.lineTo(face.right() - radius, face.top());
    path.quadTo(face.topRight(), {face.right(), face.top() + radius});
    path.lineTo(face.bottomRight());
    path.closeSubpath();
    if (isChecked()) {
        QColor veil = theme.accentColor;
        veil.setAlpha(qAlpha(kSelectedVeil));
        painter.fillPath(path, veil);
        painter.fillRect(QRectF(face.left(), face.bottom() - kSelectedBar, face.width(), kSelectedBar), theme.accentColor);
    } else if (m_hovered || isDown()) {
        painter.fillPath(path, theme.text(kHoverVeil));
    }
    if (hasKeyboardFocus()) {
        painter.setPen(QPen(theme.accentColor, 1.5));
        painter.drawPath(path);
    }
    const QFont font = tabFont(isChecked());
    painter.setFont(font);
    painter.setPen(theme.text(isChecked() ? kit::colors::kBlack87 : kit::colors::kBlack54));
    const QRectF textRect = face.adjusted(kTabPaddingX, 0, -kTabPaddingX, -kSelectedBar);
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textRect.width()));
}

void SheetTab::keyPressEvent(QKeyEvent *event)
{
    SheetTabs *tabs = nullptr;
    for (QWidget *up = parentWidget(); up && !tabs; up = up->parentWidget())
        tabs = qobject_cast<SheetTabs *>(up);
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1
                   : event->key() == Qt::Key_Home ? -INT_MAX : event->key() == Qt::Key_End ? INT_MAX : 0;
    if (tabs && step != 0 && event->modifiers() == Qt::NoModifier) {
        tabs->step(this, step);
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !isChecked()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SheetTab::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void SheetTab::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SheetTab::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

SheetTabs::SheetTabs(QWidget *parent)
    : QScrollArea(parent), m_row(new QWidget), m_layout(new QHBoxLayout(m_row)), m_group(new QButtonGroup(this))
{
    setAccessibleName(QStringLiteral("Sheets"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setAccessibleName(QStringLiteral("Scroll sheets"));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Transparent, so the screen's background shows through.
    viewport()->setAutoFillBackground(false);
    m_row->setAccessibleName(QStringLiteral("Sheet tabs"));
    m_layout->setContentsMargins(kRowInsetX, kRowInsetTop, kRowInsetX, 0);
    m_layout->setSpacing(2);
    m_layout->addStretch(1);
    setWidget(m_row); // which makes it fill its background...
    m_row->setAutoFillBackground(false);
    setFixedHeight(kRowInsetTop + kTabHeight + horizontalScrollBar()->sizeHint().height());
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *tab) { emit chosen(tab->text()); });
    hide();
}

void SheetTabs::setSheets(const QStringList &names)
{
    if (names == m_names)
        return;
    m_names = names;
    for (QAbstractButton *tab : m_group->buttons()) {
        m_group->removeButton(tab);
        delete tab;
    }
    if (names.size() > 1) {
        for (const QString &name : names) {
            auto *tab = new SheetTab(name, m_row);
            m_group->addButton(tab);
            m_layout->insertWidget(m_layout->count() - 1, tab);
        }
    }
    setVisible(names.size() > 1);
}

QList<SheetTab *> SheetTabs::tabs() const
{
    QList<SheetTab *> list;
    for (QAbstractButton *button : m_group->buttons())
        list << static_cast<SheetTab *>(button);
    return list;
}

void SheetTabs::setSelected(const QString &name)
{
    for (SheetTab *tab : tabs())
        if (tab->text() == name) {
            tab->setChecked(true);
            ensureWidgetVisible(tab, 0, 0);
            return;
        }
    if (QAbstractButton *checked = m_group->checkedButton()) {
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
}

QString SheetTabs::selected() const
{
    const QAbstractButton *checked = m_group->checkedButton();
    return checked ? checked->text() : QString();
}

bool SheetTabs::hasKeyboardFocus() const
{
    const QList<SheetTab *> list = tabs();
    return std::any_of(list.begin(), list.end(), [](const SheetTab *tab) { return tab->hasKeyboardFocus(); });
}

void SheetTabs::focusSelected()
{
    if (QAbstractButton *checked = m_group->checkedButton())
        checked->setFocus(Qt::TabFocusReason);
}

void SheetTabs::step(SheetTab *from, int step)
{
    const QList<SheetTab *> list = tabs();
    const qsizetype at = list.indexOf(from);
    if (at < 0)
        return;
    const qsizetype to = std::clamp<qint64>(qint64(at) + step, 0, list.size() - 1);
    SheetTab *tab = list[to];
    tab->setFocus(Qt::TabFocusReason);
    ensureWidgetVisible(tab, 0, 0);
    if (!tab->isChecked())
        tab->click();
}
