/*
 * Draws a clickable chip with an icon and a label centred as one row, and supplies its shadow
 * style to the kit. The active flag chooses fill and depth in softStyle, which resolvedSoftStyle
 * combines with the current theme. Painting resolves the style anew each time, so a theme change
 * needs only a repaint, while a label change also needs a new layout because the size hint depends
 * on the text.
 */
#include "view/doc/media/media_chip.h"

#include "kit/icons.h"
#include "kit/shadow_painter.h"
#include "kit/text_style.h"
#include "kit/theme_host.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr qreal kIconSize = 18;
constexpr qreal kIconLabelGap = 6;
constexpr QMarginsF kPadding{12, 10, 12, 10};
constexpr qreal kCornerRadius = 16;
constexpr double kIntensity = 0.8;
constexpr double kActiveDepth = -2;
constexpr double kInactiveDepth = 2;

kit::TextStyle labelStyle()
{
    return {.weight = 600, .pixelSize = 11, .color = QColor::fromRgba(kit::colors::kBlack87)};
}

} // namespace

MediaChip::MediaChip(const QString &label, const QString &icon, bool isActive, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_isActive(isActive)
{
    kit::ensureShadowCaster(parent);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFont(labelStyle().font());
    setLabel(label);
    connect(&kit::ThemeHost::instance(), &kit::ThemeHost::themeChanged, this, qOverload<>(&QWidget::update));
}

void MediaChip::setLabel(const QString &label)
{
    setText(label);
    setAccessibleName(label);
    // The size hint includes the text's width, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void MediaChip::setActive(bool active)
{
    if (active == m_isActive)
        return;
    m_isActive = active;
    update();
    // The depth changes sign with the state, and with it the shadow around the chip, so repainting
    // the chip's own face is not enough.
    kit::updateShadowArea(this, this);
}

kit::SoftStyle MediaChip::softStyle() const
{
    return {.color = QColor::fromRgba(m_isActive ? kActiveFill : kit::colors::kGrey100),
            .depth = m_isActive ? kActiveDepth : kInactiveDepth,
            .intensity = kIntensity,
            .cornerRadius = kCornerRadius};
}

kit::ResolvedStyle MediaChip::resolvedSoftStyle() const { return kit::resolve(softStyle(), kit::theme()); }

QColor MediaChip::iconColor() const { return QColor::fromRgba(kit::colors::kBlack87); }

// A label 40 wide gives 12 + 18 + 6 + 40 + 12 = 88. Fractions are rounded up so the text is not
// cut. The height follows the taller of icon and text, so a font 14 high still gives 10 + 18 + 10
// = 38.
QSize MediaChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal width = kPadding.left() + kIconSize + kIconLabelGap + metrics.horizontalAdvance(text()) + kPadding.right();
    const qreal height = kPadding.top() + std::max(kIconSize, metrics.height()) + kPadding.bottom();
    return {int(std::ceil(width)), int(std::ceil(height))};
}

bool MediaChip::event(QEvent *event)
{
    // The new parent needs the same shadow setup that the constructor asked for on the first one.
    if (event->type() == QEvent::ParentChange)
        kit::ensureShadowCaster(parentWidget());
    return QAbstractButton::event(event);
}

void MediaChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const kit::ResolvedStyle style = resolvedSoftStyle();
    const QRectF face = QRectF(rect());
    painter.fillPath(kit::surfacePath(face, style), style.color);
    kit::ShadowPainter::paintSunken(painter, face, style, kit::theme());

    const QFontMetricsF metrics(font());
    // Icon, gap and text are centred together: in a face 100 wide, content of 64 starts at 50 - 32
    // = 18, and the text follows at 18 + 18 + 6 = 42.
    const qreal contentWidth = kIconSize + kIconLabelGap + metrics.horizontalAdvance(text());
    qreal x = face.center().x() - contentWidth / 2;
    const QPixmap icon = kit::Icons::pixmap(m_icon, kIconSize, iconColor(), devicePixelRatioF());
    kit::Icons::draw(painter, QRectF(x, face.center().y() - kIconSize / 2, kIconSize, kIconSize), icon);
    x += kIconSize + kIconLabelGap;
    painter.setFont(font());
    painter.setPen(*labelStyle().color);
    painter.drawText(QRectF(x, face.top(), face.right() - x, face.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (hasFocus()) {
        painter.setPen(QPen(kit::theme().accentColor, 1.5));
        painter.setBrush(Qt::NoBrush);
        // The 1.5 wide pen reaches 0.75 beyond its path, so an inset of 1 keeps the focus ring
        // inside the widget.
        painter.drawPath(kit::surfacePath(face.adjusted(1, 1, -1, -1), style));
    }
}
