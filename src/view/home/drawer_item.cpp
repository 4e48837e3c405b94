/*
 * Paints a menu row by hand: a tint for the button's state, then the icon if there is one, then
 * the label. Colours are read from the theme at each paint, so a repaint is enough to show changed
 * ones.
 */
#include "view/home/drawer_item.h"

#include "kit/icons.h"
#include "kit/soft_theme.h"
#include "kit/text_style.h"
#include "kit/theme_host.h"

#include <QPainter>

namespace {
constexpr int kRowHeight = 56;
constexpr int kSidePadding = 16;
constexpr int kIconSize = 24;
constexpr int kLeadingWidth = 56; // icon plus the gap before the label
constexpr double kLabelPixels = 18;
} // namespace

DrawerItem::DrawerItem(const QString &label, const QString &icon, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon)
{
    setText(label);
    setAccessibleName(label);
    setFont(kit::TextStyle{.family = kit::kHandwritingFamily, .pixelSize = kLabelPixels}.font());
    // Reached by Tab but not by a click, so a clicked row does not keep the focus tint.
    setFocusPolicy(Qt::TabFocus);
    if (!icon.isEmpty())
        setCursor(Qt::PointingHandCursor);
}

QSize DrawerItem::sizeHint() const { return {304, kRowHeight}; }

void DrawerItem::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DrawerItem::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void DrawerItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Pressed comes first, since a row under the mouse is usually hovered as well.
    if (isDown())
        painter.fillRect(rect(), kit::theme().text(0x1E000000));
    else if (m_hovered || hasFocus())
        painter.fillRect(rect(), kit::theme().text(0x0A000000));
    if (!m_icon.isEmpty()) {
        const QPixmap icon = kit::Icons::pixmap(m_icon, kIconSize, kit::theme().text(kit::colors::kBlack54), devicePixelRatioF());
        kit::Icons::draw(painter, QRectF(kSidePadding, (height() - kIconSize) / 2.0, kIconSize, kIconSize), icon);
    }
    painter.setFont(font());
    painter.setPen(kit::theme().defaultTextColor);
    // The label starts at 16 + 56 = 72 with or without an icon, so rows line up; at a width of 304
    // it has 216 left.
    painter.drawText(QRect(kSidePadding + kLeadingWidth, 0, width() - kSidePadding * 2 - kLeadingWidth, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}
