/*
 * Draws a button with an icon above its label, in a filled primary look or a plain white one. The
 * base class provides the soft surface and asks resolvedSoftStyle for its colour and shadow
 * strength, while paintContent adds the icon and text. Being disabled fades the tile in two
 * places, through an opacity effect on its own drawing and through weaker shadows, and
 * setTileEnabled keeps both in step.
 */
#include "view/doc/media/control_tile.h"

#include "kit/icons.h"
#include "kit/theme_host.h"
#include "kit/text_style.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <cmath>

namespace {

constexpr qreal kIconSize = 24;
constexpr qreal kIconLabelGap = 2;
constexpr QMarginsF kPadding{6, 10, 6, 10};
constexpr qreal kCornerRadius = 16;

kit::TextStyle labelStyle() { return {.weight = 600, .pixelSize = 11}; }

// The primary tile is filled with the ink, so on the dark variant it turns light rather than
// vanish into the base colour; the others are white faces in either variant.
QColor faceColor(bool isPrimary)
{
    return isPrimary ? kit::theme().text(kit::colors::kBlack87) : QColor::fromRgba(kit::colors::kWhite);
}

QColor contentColor(bool isPrimary)
{
    return isPrimary ? kit::theme().inverseInk : QColor::fromRgba(kit::colors::kBlack87);
}

} // namespace

ControlTile::ControlTile(const QString &label, const QString &icon, std::function<void()> onTap, bool enabled,
                         bool isPrimary, QWidget *parent)
    : SoftButton({.depth = isPrimary ? 4.0 : 2.0,
                  .cornerRadius = kCornerRadius},
                 parent),
      m_icon(icon), m_isPrimary(isPrimary), m_fade(new QGraphicsOpacityEffect(this))
{
    // The opacity is set once and never changes; setTileEnabled only switches the effect on or
    // off.
    m_fade->setOpacity(kDisabledOpacity);
    setGraphicsEffect(m_fade);
    setFont(labelStyle().font());
    setLabel(label);
    // An empty onTap is accepted, and a click then does nothing.
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    setTileEnabled(enabled);
}

void ControlTile::setLabel(const QString &label)
{
    setText(label);
    setAccessibleName(label);
    update();
}

void ControlTile::setIcon(const QString &icon)
{
    m_icon = icon;
    update();
}

// The single place that changes the enabled look: m_enabled drives the shadow strength, and the
// effect runs only while the tile is disabled.
void ControlTile::setTileEnabled(bool enabled)
{
    m_enabled = enabled;
    setEnabled(enabled);
    setHasAction(enabled);
    m_fade->setEnabled(!enabled);
    update();
    // The shadows lie outside the tile, in its parent's drawing, so update() alone would leave
    // them at their old strength.
    kit::updateShadowArea(this, this);
}

qreal ControlTile::drawnOpacity() const { return m_fade->isEnabled() ? m_fade->opacity() : 1.0; }

kit::ResolvedStyle ControlTile::resolvedSoftStyle() const
{
    // The shadows are the parent's drawing, so they fade here rather than with the effect.
    kit::ResolvedStyle style = SoftButton::resolvedSoftStyle();
    style.color = faceColor(m_isPrimary);
    if (!m_enabled)
        style.intensity *= kDisabledOpacity;
    return style;
}

// A label narrower than the icon gives the minimum width, 6 + 24 + 6 = 36; one 30.4 wide gives
// 42.4, rounded up to 43 so the text is not cut.
QSize ControlTile::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal width = kPadding.left() + std::max(kIconSize, metrics.horizontalAdvance(text())) + kPadding.right();
    const qreal height = kPadding.top() + kIconSize + kIconLabelGap + metrics.height() + kPadding.bottom();
    return {int(std::ceil(width)), int(std::ceil(height))};
}

// Icon, gap and label are centred vertically as one block. The label may use the full width of the
// face, beyond the padding.
void ControlTile::paintContent(QPainter &painter, const QRectF &face)
{
    const QFontMetricsF metrics(font());
    const qreal contentHeight = kIconSize + kIconLabelGap + metrics.height();
    const qreal top = face.center().y() - contentHeight / 2;
    const QColor color = contentColor(m_isPrimary);
    const QPixmap icon = kit::Icons::pixmap(m_icon, kIconSize, color, devicePixelRatioF());
    kit::Icons::draw(painter, QRectF(face.center().x() - kIconSize / 2, top, kIconSize, kIconSize), icon);
    painter.setFont(font());
    painter.setPen(color);
    painter.drawText(QRectF(face.left(), top + kIconSize + kIconLabelGap, face.width(), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, text());
}
