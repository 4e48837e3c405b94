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
    const int side = std::max(1, int(std::lround(logicalSize * devicePixelRatio)));
    const QString key = QStringLiteral("icon:%1:%2:%3").arg(name).arg(side).arg(color.rgba());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(name));
        renderer.render(&painter);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    cached = QPixmap::fromImage(image);
    cached.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, cached);
    return cached;
}

} // namespace kit
