#pragma once
// The shared text styles of the viewer frame and the home header, sized in scaled units.
#include "kit/text_style.h"

class AppTextStyles
{
public:
    // Home header: "Caveat Brush", weight 500, 12 units, default text colour.
    [[nodiscard]] static kit::TextStyle kCaveatBrushTextStyle();

    [[nodiscard]] static kit::TextStyle headerTitle(std::optional<QColor> color);
    [[nodiscard]] static kit::TextStyle fileNameLine();
    [[nodiscard]] static kit::TextStyle buttonLabel();
};
