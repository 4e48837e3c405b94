/*
 * Keeps a surface's wishes apart from the values it is drawn with: resolve() merges a SoftStyle
 * with a theme into a ResolvedStyle that has no empty fields and a limited depth and intensity.
 */
#pragma once
// What one surface asks for; empty fields fall back to the theme in force.
#include "kit/soft_theme.h"

#include <QColor>
#include <algorithm>
#include <optional>

namespace kit {

enum class SurfaceShape { RoundedRect, Circle };

struct SoftStyle {
    std::optional<QColor> color;
    std::optional<double> depth;
    std::optional<double> intensity;
    std::optional<qreal> cornerRadius;
    SurfaceShape shape = SurfaceShape::RoundedRect;
};

inline constexpr double kMinDepth = -20.0;
inline constexpr double kMaxDepth = 20.0;

struct ResolvedStyle {
    QColor color;
    double depth = 0;
    double intensity = 0;
    qreal cornerRadius = 0;
    SurfaceShape shape = SurfaceShape::RoundedRect;
};

[[nodiscard]] inline ResolvedStyle resolve(const SoftStyle &style, const SoftTheme &theme)
{
    return {style.color.value_or(theme.baseColor),
            std::clamp(theme.disableDepth ? 0.0 : style.depth.value_or(theme.depth), kMinDepth, kMaxDepth),
            std::clamp(style.intensity.value_or(theme.intensity), 0.0, 1.0),
            style.cornerRadius.value_or(theme.cornerRadius), style.shape};
}

} // namespace kit
