// Zoom arithmetic of the spreadsheet table views. Pure functions.
// Matrices are 4x4, column-major (element (row r, column c) at [c * 4 + r]),
// the layout QMatrix4x4::data() uses.
#pragma once

#include <array>
#include <optional>

namespace core {

using Matrix4 = std::array<double, 16>;

inline constexpr double kZoomStep = 0.25;
inline constexpr double kZoomInLimit = 3.0;   // no zoom in at or above
inline constexpr double kZoomOutLimit = 0.5;  // no zoom out at or below

[[nodiscard]] Matrix4 identityMatrix();
[[nodiscard]] Matrix4 scalingMatrix(double scale);

// Largest length of the x, y, z parts of the first three columns.
[[nodiscard]] double matrixScale(const Matrix4 &m);

// The new matrix, or nullopt when the button does nothing.
[[nodiscard]] std::optional<Matrix4> zoomedIn(const Matrix4 &m);
[[nodiscard]] std::optional<Matrix4> zoomedOut(const Matrix4 &m);

} // namespace core
