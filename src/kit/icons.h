#pragma once
// Material Design icons from the app's resources, tinted and cached per size and colour.
#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace kit {

class Icons
{
public:
    // `name` is "style/name" as listed in resources/icons.txt, e.g. "filled/dehaze".
    [[nodiscard]] static QPixmap pixmap(const QString &name, qreal logicalSize, const QColor &color, qreal devicePixelRatio);
    [[nodiscard]] static bool exists(const QString &name);
    // Draws `pix` at its own size with its top left moved onto the device pixel grid, so every
    // icon pixel lands on one device pixel (a fractional place would resample and soften it).
    static void draw(QPainter &painter, const QRectF &target, const QPixmap &pix);
};

} // namespace kit
