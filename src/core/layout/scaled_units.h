#pragma once
// Sizes that follow the window's width: N units are N * W / 360 logical pixels.

namespace core {

inline constexpr double kDesignWidth = 360.0;
inline constexpr double kDesignHeight = 690.0;

[[nodiscard]] constexpr double widthScale(double windowWidth) { return windowWidth / kDesignWidth; }
[[nodiscard]] constexpr double scaledUnits(double units, double windowWidth) { return units * widthScale(windowWidth); }

} // namespace core
