#pragma once
// A text style: family, weight, pixel size (fractional sizes kept), colour.
#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

namespace kit {

inline const QString kHandwritingFamily = QStringLiteral("Caveat Brush");

// Logical dots per inch of the primary screen (96 when there is none yet).
[[nodiscard]] double logicalDpi();

struct TextStyle {
    std::optional<QString> family; // empty: the default font
    int weight = 400;
    double pixelSize = 14;
    std::optional<QColor> color;   // empty: the theme's default text colour
    bool italic = false;
    double lineHeight = 0;         // 0: the font's own

    [[nodiscard]] QFont font() const
    {
        QFont f;
        if (family)
            f.setFamilies({*family});
        f.setWeight(QFont::Weight(weight));
        // Point sizes keep fractions where pixel sizes would round.
        f.setPointSizeF(pixelSize * 72.0 / logicalDpi());
        f.setItalic(italic);
        return f;
    }
};

} // namespace kit
