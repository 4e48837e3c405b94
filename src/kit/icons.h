#pragma once
// Material Design icons from the app's resources, tinted and cached per size and colour.
#include <QColor>
#include <QPixmap>
#include <QString>

namespace kit {

class Icons
{
public:
    // `name` is "style/name" as listed in resources/icons.txt, e.g. "filled/dehaze".
    [[nodiscard]] static QPixmap pixmap(const QString &name, qreal logicalSize, const QColor &color, qreal devicePixelRatio);
    [[nodiscard]] static bool exists(const QString &name);
};

} // namespace kit
