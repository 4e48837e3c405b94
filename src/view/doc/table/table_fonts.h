#pragma once
// Fonts and colours of the data table, and the advance tables its column widths are measured with.
#include "core/table/column_widths.h"

#include <QColor>
#include <QFont>

namespace table_style {

inline constexpr double kTextPixels = 14;
inline constexpr QRgb kHeadingColor = 0xFF000000;
inline constexpr QRgb kCellColor = 0xDD000000;
inline constexpr QRgb kGridColor = 0xFFBDBDBD;
inline constexpr QRgb kRowColor = 0xFFFFFFFF;

[[nodiscard]] QFont headingFont(); // weight 700
[[nodiscard]] QFont cellFont();    // the default text style
[[nodiscard]] QFont numberFont();  // weight 600

// Per-font advances for ASCII, with the font's full layout for anything else.
// Safe to use from worker threads.
[[nodiscard]] core::TextAdvances advancesFor(const QFont &font);

// A cell's text on one line, as the table draws it.
[[nodiscard]] QString oneLine(std::string_view utf8);

} // namespace table_style
