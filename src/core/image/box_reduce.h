#pragma once
// A picture reduced by a whole factor for showing it small: every output pixel is the mean of a
// factor-by-factor block of the input. One pass over the pixels, band by band as they are
// decoded, so a large picture gets its small copy without a second full-size image.
#include "core/image/picture_fit.h"

#include <cstddef>
#include <cstdint>

namespace core::image {

inline constexpr int kMaxReduceFactor = 32;

// The largest whole factor that leaves the picture at least as large as it shows fitted into
// `area`, at most kMaxReduceFactor; 1 when the picture is not at least twice that size or the
// area is unknown.
[[nodiscard]] int reduceFactor(PixelSize picture, PixelSize area);

// Reduces `factor` rows of 4-byte pixels (each channel averaged, so premultiplied or opaque
// pixels) starting at `rows`, `stride` bytes apart, into one row of width / factor pixels.
// Pixels past the last whole block of a row are left out.
void reduceRows(const std::uint8_t *rows, std::size_t stride, int width, int factor, std::uint8_t *out);

} // namespace core::image
