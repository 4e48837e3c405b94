/*
 * Connects soft widgets with the host that paints their shadows. A SoftSurface plays both parts:
 * it registers itself as a shadow source and also paints the shadows of the surfaces it hosts, on
 * top of its own face.
 */
#include "kit/soft_surface.h"

#include "kit/shadow_host.h"
#include "kit/shadow_painter.h"
#include "kit/theme_host.h"

#include <QPainter>
#include <QPainterPath>

namespace kit {

QRectF softFaceRect(const QWidget *child, const SoftShadowSource *source)
{
    const QRectF rect = QRectF(child->geometry());
    const double scale = source->pressScale();
    if (scale == 1.0)
        return rect;
    // Shrinks about the centre and leaves the widget's geometry alone: 100 by 40 at (10, 20) with
    // a scale of 0.9 gives 90 by 36 at (15, 22).
    const QSizeF size = rect.size() * scale;
    return QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void paintChildShadows(QWidget *host, QPainter &painter) { paintHostedShadows(host, painter); }

void ensureShadowCaster(QWidget *parent)
{
    if (!parent)
        return;
    // Looks at direct children only. SoftShadowSource is not a QObject, so finding it takes a
    // dynamic_cast.
    for (QObject *object : parent->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (const auto *source = dynamic_cast<const SoftShadowSource *>(object); child && source)
            registerShadowSource(child, source);
    }
}

void updateShadowArea(QWidget *child, const SoftShadowSource *source)
{
    // refreshShadow() receives only the widget, so its source is registered first.
    registerShadowSource(child, source);
    refreshShadow(child);
}

SoftSurface::SoftSurface(const SoftStyle &style, QWidget *parent) : QWidget(parent), m_style(style)
{
    markSelfPaintingShadowHost(this);
    registerShadowSource(this, this);
    connect(&ThemeHost::instance(), &ThemeHost::themeChanged, this, qOverload<>(&QWidget::update));
}

void SoftSurface::setSoftStyle(const SoftStyle &style)
{
    m_style = style;
    // update() covers just the face; the shadow lies outside this widget and needs its own
    // refresh.
    update();
    refreshShadow(this);
}

ResolvedStyle SoftSurface::resolvedSoftStyle() const { return resolve(m_style, theme()); }

void SoftSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ResolvedStyle style = resolvedSoftStyle();
    const QRectF face = QRectF(rect());
    painter.fillPath(surfacePath(face, style), style.color);
    ShadowPainter::paintSunken(painter, face, style, theme());
    // Set after the face is filled, so that hosted shadows stop at the rounded or circular outline
    // instead of filling the corners of the widget's rectangle.
    painter.setClipPath(surfacePath(face, style), Qt::IntersectClip);
    paintHostedShadows(this, painter);
}

} // namespace kit
