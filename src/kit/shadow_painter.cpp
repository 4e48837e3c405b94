/*
 * Draws the raised and the sunken look of a surface. For positive depth, paintShadows gets a
 * blurred tile per shadow colour from ninePatch and has drawNinePatch stretch it over the shifted
 * surface; tiles stay in QPixmapCache, so the costly blur runs only on a cache miss. For negative
 * depth, paintSunken fills two corner gradients and needs no tile. The margin of one and a half
 * blurs has to stay the same in reach, ninePatch and paintShadows, or slices and repaint areas no
 * longer fit.
 */
#include "kit/shadow_painter.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <cmath>

namespace kit {
namespace {

QColor scaledAlpha(QColor color, double factor)
{
    // An intensity above 1 could push the product past the range from 0 to 1 that setAlphaF
    // accepts.
    color.setAlphaF(float(std::clamp(color.alphaF() * factor, 0.0, 1.0)));
    return color;
}

} // namespace

QPainterPath surfacePath(const QRectF &rect, const ResolvedStyle &style)
{
    QPainterPath path;
    if (style.shape == SurfaceShape::Circle)
        path.addEllipse(rect);
    else
        path.addRoundedRect(rect, style.cornerRadius, style.cornerRadius);
    return path;
}

// The last 1 leaves room for rounding the target outward to whole coordinates. An offset of 4 with
// a blur of 8 would give 4 + 12 + 1 = 17.
qreal ShadowPainter::reach(double depth) { return shadowOffset(depth) + std::ceil(shadowBlur(depth) * 1.5) + 1; }

QImage ShadowPainter::blurred(const QImage &source, qreal radius)
{
    // The scene works in device pixels, so the radius is scaled to them and the ratio put back after.
    const qreal dpr = source.devicePixelRatio();
    QImage plain = source;
    plain.setDevicePixelRatio(1.0);
    QGraphicsScene scene;
    QGraphicsPixmapItem *item = scene.addPixmap(QPixmap::fromImage(plain));
    auto *effect = new QGraphicsBlurEffect;
    effect->setBlurRadius(radius * dpr);
    effect->setBlurHints(QGraphicsBlurEffect::QualityHint);
    // The item takes ownership of the effect, and the scene owns the item, so both are freed with
    // the scene on return.
    item->setGraphicsEffect(effect);
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter painter(&out);
        // The source rectangle is spelled out because the blur enlarges the item's bounds; a
        // default scene rectangle could scale and shift the picture.
        scene.render(&painter, QRectF(), QRectF(0, 0, source.width(), source.height()));
    }
    out.setDevicePixelRatio(dpr);
    return out;
}

qreal ShadowPainter::blurRatio(qreal devicePixelRatio)
{
    // The blur is lopsided at fractional ratios (by up to a logical pixel); blurred at the next
    // whole ratio, a shadow only loses detail it never had when drawn smaller.
    return std::max<qreal>(1.0, std::ceil(devicePixelRatio - 0.01));
}

QPixmap ShadowPainter::ninePatch(qreal radius, qreal blur, const QColor &color, qreal devicePixelRatio)
{
    const qreal dpr = blurRatio(devicePixelRatio);
    const QString key =
        QStringLiteral("soft-shadow:%1:%2:%3:%4").arg(radius).arg(blur).arg(color.rgba()).arg(dpr);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    const int margin = int(std::ceil(blur * 1.5));
    const int corner = int(std::ceil(radius));
    // Leaves a strip 2 wide in the middle to stretch. A radius of 8 and a blur of 6 give margin 9,
    // corner 8 and side 36, which is 72 device pixels at ratio 2.
    const int side = 2 * (margin + corner) + 2;
    QImage source(int(std::ceil(side * dpr)), int(std::ceil(side * dpr)), QImage::Format_ARGB32_Premultiplied);
    source.setDevicePixelRatio(dpr);
    source.fill(Qt::transparent);
    {
        QPainter p(&source);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(margin, margin, 2 * corner + 2, 2 * corner + 2), radius, radius);
    }
    cached = QPixmap::fromImage(blur > 0 ? blurred(source, blur) : source);
    QPixmapCache::insert(key, cached);
    return cached;
}

void ShadowPainter::drawNinePatch(QPainter &painter, const QRectF &target, const QPixmap &patch, qreal side,
                                  qreal corner)
{
    const qreal dpr = patch.devicePixelRatio();
    const qreal tx[4] = {target.left(), target.left() + corner, target.right() - corner, target.right()};
    const qreal ty[4] = {target.top(), target.top() + corner, target.bottom() - corner, target.bottom()};
    // Slice edges in the tile's own pixels: side 36, corner 17 and ratio 2 give 0, 34, 38 and 72.
    const qreal s[4] = {0, corner * dpr, (side - corner) * dpr, side * dpr};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF to(QPointF(tx[col], ty[row]), QPointF(tx[col + 1], ty[row + 1]));
            // A target just two corners wide or high has no middle to fill, so that slice is left
            // out.
            if (to.width() <= 0 || to.height() <= 0)
                continue;
            painter.drawPixmap(to, patch, QRectF(QPointF(s[col], s[row]), QPointF(s[col + 1], s[row + 1])));
        }
    }
}

qreal ShadowPainter::devicePixelRatioOf(const QPainter &painter)
{
    // While a widget is rendered into an image, device() is the widget; the engine's device is the image.
    if (const QPaintEngine *engine = painter.paintEngine(); engine && engine->paintDevice())
        return engine->paintDevice()->devicePixelRatioF();
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

void ShadowPainter::paintShadows(QPainter &painter, const QRectF &surface, const ResolvedStyle &style,
                                 const SoftTheme &theme, double depthFactor)
{
    if (style.depth <= 0 || style.intensity <= 0 || depthFactor <= 0 || surface.isEmpty())
        return;
    // Limits the radius to half the shorter side: a 40 by 20 surface with a corner radius of 16
    // gets 10.
    const qreal radius = style.shape == SurfaceShape::Circle ? std::min(surface.width(), surface.height()) / 2
                                                               : std::min<qreal>(style.cornerRadius,
                                                                                 std::min(surface.width(), surface.height()) / 2);
    // Blur follows the style's depth alone, while depthFactor changes only offset and opacity, so
    // the frames of a press can reuse cached tiles instead of blurring again.
    const qreal blur = shadowBlur(style.depth);
    const qreal offset = shadowOffset(style.depth) * depthFactor;
    const double opacity = style.intensity * depthFactor;
    const int margin = int(std::ceil(blur * 1.5));
    const int corner = int(std::ceil(radius));
    const qreal side = 2 * (margin + corner) + 2;
    const qreal dpr = devicePixelRatioOf(painter);

    auto drawOne = [&](const QColor &color, QPointF shift) {
        const QRectF target = surface.translated(shift).adjusted(-margin, -margin, margin, margin).toAlignedRect();
        painter.save();
        // Multiplied into the painter's present opacity, so a fade set by the caller still
        // applies.
        painter.setOpacity(painter.opacity() * opacity);
        drawNinePatch(painter, target, ninePatch(radius, blur, color, dpr), side, margin + corner);
        painter.restore();
    };
    // The light source sits top left: light falls towards it, dark away from it.
    drawOne(theme.lightShadow, QPointF(-offset, -offset));
    drawOne(theme.darkShadow, QPointF(offset, offset));
}

void ShadowPainter::paintSunken(QPainter &painter, const QRectF &surface, const ResolvedStyle &style,
                                const SoftTheme &theme)
{
    if (style.depth >= 0 || style.intensity <= 0)
        return;
    // A depth of -4 reaches 6 inward along both axes, or half the shorter side if that is less.
    const qreal reachIn = std::min<qreal>(std::abs(style.depth) * 1.5, std::min(surface.width(), surface.height()) / 2);
    painter.save();
    // Intersecting keeps a clip the caller has set; replacing it would let the gradients paint
    // outside that area.
    painter.setClipPath(surfacePath(surface, style), Qt::IntersectClip);
    QLinearGradient dark(surface.topLeft(), surface.topLeft() + QPointF(reachIn, reachIn));
    dark.setColorAt(0, scaledAlpha(theme.sunkenDarkShadow, style.intensity));
    // Past its end the gradient stays transparent, so filling the whole surface leaves everything
    // beyond the corner as it was.
    dark.setColorAt(1, Qt::transparent);
    painter.fillRect(surface, dark);
    QLinearGradient light(surface.bottomRight(), surface.bottomRight() - QPointF(reachIn, reachIn));
    light.setColorAt(0, scaledAlpha(theme.sunkenLightShadow, style.intensity));
    light.setColorAt(1, Qt::transparent);
    painter.fillRect(surface, light);
    painter.restore();
}

} // namespace kit
