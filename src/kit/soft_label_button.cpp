/*
 * Lays out an optional icon and a text as one centred group. restyle() turns the look's functions
 * into a cached font, text colour and icon size, at construction and again whenever the scaling
 * changes. sizeHint() and paintContent() both measure with these cached values, so the size asked
 * for matches what is painted.
 */
#include "kit/soft_label_button.h"

#include "kit/icons.h"
#include "kit/scaling.h"
#include "kit/theme_host.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace kit {

SoftLabelButton::SoftLabelButton(const QString &text, Look look, const SoftStyle &style, QWidget *parent)
    : SoftButton(style, parent), m_look(std::move(look))
{
    setText(text);
    connect(&Scaling::instance(), &Scaling::changed, this, &SoftLabelButton::restyle);
    restyle();
}

void SoftLabelButton::restyle()
{
    // The label function must be set: calling an empty std::function throws.
    const TextStyle style = m_look.label();
    m_font = style.font();
    m_textColor = style.color.value_or(theme().defaultTextColor);
    // Zero stands for "no icon"; sizeHint() and paintContent() then leave out the gap as well.
    m_iconSize = m_look.icon.isEmpty() || !m_look.iconSize ? 0 : m_look.iconSize();
    updateGeometry();
    update();
}

QSize SoftLabelButton::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    const qreal iconPart = m_iconSize > 0 ? m_iconSize + m_look.gap : 0;
    const qreal width = m_look.padding.left() + iconPart + metrics.horizontalAdvance(text()) + m_look.padding.right();
    const qreal height = m_look.padding.top() + std::max<qreal>(metrics.height(), m_iconSize) + m_look.padding.bottom();
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void SoftLabelButton::paintContent(QPainter &painter, const QRectF &face)
{
    const QFontMetricsF metrics(m_font);
    const qreal iconPart = m_iconSize > 0 ? m_iconSize + m_look.gap : 0;
    // An icon of 20, a gap of 4 and a text of 60 make 84. On a face from 0 to 120 the icon then
    // starts at 60 - 42 = 18 and the text at 18 + 24 = 42.
    const qreal contentWidth = iconPart + metrics.horizontalAdvance(text());
    qreal x = face.center().x() - contentWidth / 2;
    if (m_iconSize > 0) {
        const QPixmap pix = Icons::pixmap(m_look.icon, m_iconSize, m_look.iconColor, devicePixelRatioF());
        Icons::draw(painter, QRectF(x, face.center().y() - m_iconSize / 2, m_iconSize, m_iconSize), pix);
        x += iconPart;
    }
    painter.setFont(m_font);
    painter.setPen(m_textColor);
    painter.drawText(QRectF(x, face.top(), face.right() - x, face.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace kit
