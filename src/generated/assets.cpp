/*
 * Loads pictures from the Qt resources through the shared pixmap cache and scales them for the
 * screen.
 */
#include "generated/assets.h"

#include <QPixmapCache>

QPixmap Assets::load(const QString &path)
{
    QPixmap pixmap;
    if (path.isEmpty())
        return pixmap;
    if (QPixmapCache::find(QStringLiteral("asset:") + path, &pixmap))
        return pixmap;
    pixmap.load(QStringLiteral(":/") + path);
    // Failures are not cached, so a missing picture is looked up again on the next call.
    if (!pixmap.isNull())
        QPixmapCache::insert(QStringLiteral("asset:") + path, pixmap);
    return pixmap;
}

QPixmap AssetGenImage::image(qreal devicePixelRatio) const
{
    const QPixmap source = Assets::load(m_path);
    if (source.isNull())
        return source;
    // Physical pixels: a ratio of 1.5 gives 120, shown as 80 logical.
    const int side = int(80 * devicePixelRatio);
    // "Low filtering quality" is bilinear: smooth edges, no stair steps.
    QPixmap scaled = source.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(devicePixelRatio);
    return scaled;
}
