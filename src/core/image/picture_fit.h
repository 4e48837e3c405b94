#pragma once
// Fitting a picture into the image viewer's body, the EXIF orientations, and the largest
// picture that is decoded at full size.
#include <cstdint>

namespace core::image {

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize &, const PixelSize &) = default;
};

struct FitRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const FitRect &, const FitRect &) = default;
};

// Centred in `area`; natural size (one picture pixel per logical pixel) when it fits,
// otherwise scaled down uniformly until it does. Never scaled up.
[[nodiscard]] FitRect fitPicture(PixelSize natural, FitRect area);

// How to turn the stored pixels upright for EXIF orientation 1 to 8: mirror left-right first,
// then turn clockwise. Values outside 1..8 mean upright.
struct Orientation {
    bool mirror = false;
    int clockwiseDegrees = 0;
    [[nodiscard]] constexpr bool swapsAxes() const { return clockwiseDegrees == 90 || clockwiseDegrees == 270; }
    friend bool operator==(const Orientation &, const Orientation &) = default;
};
[[nodiscard]] Orientation exifOrientation(int value);
[[nodiscard]] PixelSize orientedSize(PixelSize stored, const Orientation &orientation);

// Pictures up to this many pixels are decoded at full size (a 48-megapixel photo included);
// larger ones are decoded scaled down to it, keeping the aspect ratio.
inline constexpr std::int64_t kMaxDecodedPixels = 120'000'000;
[[nodiscard]] PixelSize decodeSize(PixelSize stored, std::int64_t maxPixels = kMaxDecodedPixels);

// A JPEG decodes at n/8 of its size for n = 1..8, each side rounded up, at no extra cost.
// The largest n whose decoded size fits `maxPixels` (1 when none does), and that size.
struct EighthsScale {
    int eighths = 8;
    PixelSize size;
    friend bool operator==(const EighthsScale &, const EighthsScale &) = default;
};
[[nodiscard]] EighthsScale jpegDecodeScale(PixelSize stored, std::int64_t maxPixels = kMaxDecodedPixels);

} // namespace core::image
