#pragma once
// The look the three text bodies share: the base text colour and size, the side inset.
#include "core/text/text_view_rules.h"

#include <QColor>

namespace text_style {

inline constexpr QRgb kTextColor = 0xDE000000; // black at 87 %
inline constexpr int kSideInset = 12;
inline constexpr double kLineHeightPercent = 160;

[[nodiscard]] inline double pixelSize(double scale) { return core::textPixels(scale); }

} // namespace text_style
