/*
 * Renders SVG icons from the resources in one colour, caches the result, and paints it aligned to
 * device pixels.
 */
#include "kit/icons.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <cmath>

namespace kit {

bool Icons::exists(const QString &name) { return QFile::exists(QStringLiteral(":/icons/%1.svg").arg(name)); }

QPixmap Icons::pixmap(const QString &name, qreal logicalSize, const QColor &color, qreal devicePixelRatio)
{
    // Physical side, at least 1: 24 at a ratio of 1.5 gives 36.
    const int side = std::max(1, int(std::lround(logicalSize * devicePixelRatio)));
    // The ratio is part of the key: 24 px at 2x and 48 px at 1x have the same pixels but not the same size.
    const QString key =
        QStringLiteral("icon:%1:%2:%3:%4").arg(name).arg(logicalSize).arg(devicePixelRatio).arg(color.rgba());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The scope ends the painter before the image is converted.
        QPainter painter(&image);
        QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(name));
        renderer.render(&painter);
        // SourceIn keeps the alpha of the drawn shape and replaces its colours with the requested
        // one.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    cached = QPixmap::fromImage(image);
    cached.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, cached);
    return cached;
}

void Icons::draw(QPainter &painter, const QRectF &target, const QPixmap &pix)
{
    const QTransform toDevice = painter.deviceTransform();
    // Under rotation or shear there is no pixel grid to align to, so the picture just fills the
    // target.
    if (pix.isNull() || toDevice.type() > QTransform::TxScale) {
        painter.drawPixmap(target, pix, QRectF(pix.rect()));
        return;
    }
    const QSizeF logical = QSizeF(pix.size()) / pix.devicePixelRatio();
    // The top left corner that centres the picture at its own size; the target's size does not
    // scale it.
    const QPointF centre = target.center() - QPointF(logical.width(), logical.height()) / 2;
    const QPointF device = toDevice.map(centre);
    // Rounded in device space, then mapped back: at scale 2, 10.3 maps to 20.6, rounds to 21 and
    // returns as 10.5.
    const QPointF snapped = toDevice.inverted().map(QPointF(std::round(device.x()), std::round(device.y())));
    painter.drawPixmap(QRectF(snapped, logical), pix, QRectF(pix.rect()));
}

} // namespace kit
