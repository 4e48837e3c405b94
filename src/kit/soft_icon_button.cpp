/*
 * Shows one icon centred on the button's face. The colour is chosen and the pixmap fetched during
 * each paint, so a change of theme needs only a repaint, while a new icon size also needs a new
 * layout.
 */
#include "kit/soft_icon_button.h"

#include "kit/icons.h"
#include "kit/theme_host.h"

#include <QPainter>
#include <cmath>

namespace kit {

SoftIconButton::SoftIconButton(const QString &icon, const QString &accessibleName, const SoftStyle &style,
                               QWidget *parent)
    : SoftButton(style, parent), m_icon(icon)
{
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
}

void SoftIconButton::setIconSpec(const QString &icon, qreal size, std::optional<QColor> color)
{
    m_icon = icon;
    m_iconSize = size;
    m_iconColor = color;
    updateGeometry();
    update();
}

void SoftIconButton::setPadding(qreal padding)
{
    m_padding = padding;
    // Padding enters only sizeHint(); painting centres the icon without it.
    updateGeometry();
}

QSize SoftIconButton::sizeHint() const
{
    // With the default fields this gives 24 + 2 * 12 = 48 a side. Rounding up keeps a fractional
    // icon size from eating into the padding.
    const int side = int(std::ceil(m_iconSize + 2 * m_padding));
    return {side, side};
}

void SoftIconButton::paintContent(QPainter &painter, const QRectF &face)
{
    // On the theme's own colour the icon takes the theme's ink; on a face of its own colour it stays dark.
    const bool themedFace = resolvedSoftStyle().color == theme().baseColor;
    const QColor color = m_iconColor.value_or(themedFace ? theme().text(colors::kBlack54) : QColor::fromRgba(colors::kBlack54));
    const QPixmap pix = Icons::pixmap(m_icon, m_iconSize, color, devicePixelRatioF());
    const QRectF target(face.center() - QPointF(m_iconSize / 2, m_iconSize / 2), QSizeF(m_iconSize, m_iconSize));
    Icons::draw(painter, target, pix);
}

} // namespace kit
