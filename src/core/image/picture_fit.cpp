/*
 * Works out sizes and turns for showing a picture, without touching its pixels. An EXIF value
 * becomes an Orientation, by which orientedSize decides whether to swap the sides. decodeSize and
 * jpegDecodeScale both hold the decoded pixel count to a budget, the first by a free ratio, the
 * second in steps of an eighth.
 */
#include "core/image/picture_fit.h"

#include <algorithm>
#include <cmath>

namespace core::image {

FitRect fitPicture(PixelSize natural, FitRect area)
{
    if (natural.width <= 0 || natural.height <= 0 || area.width <= 0 || area.height <= 0)
        return {area.x + std::max(0.0, area.width) / 2, area.y + std::max(0.0, area.height) / 2, 0, 0};
    // The 1.0 prevents enlargement: 4000 x 3000 in 800 x 800 takes 0.2 and shows as 800 x 600.
    const double scale = std::min({1.0, area.width / natural.width, area.height / natural.height});
    const double w = natural.width * scale, h = natural.height * scale;
    return {area.x + (area.width - w) / 2, area.y + (area.height - h) / 2, w, h};
}

Orientation exifOrientation(int value)
{
    switch (value) {
    case 2: return {true, 0};
    case 3: return {false, 180};
    case 4: return {true, 180};
    case 5: return {true, 270};
    case 6: return {false, 90};
    case 7: return {true, 90};
    case 8: return {false, 270};
    default: return {false, 0};
    }
}

PixelSize orientedSize(PixelSize stored, const Orientation &orientation)
{
    return orientation.swapsAxes() ? PixelSize{stored.height, stored.width} : stored;
}

PixelSize decodeSize(PixelSize stored, std::int64_t maxPixels)
{
    const std::int64_t pixels = std::int64_t(stored.width) * stored.height;
    if (stored.width <= 0 || stored.height <= 0 || pixels <= maxPixels)
        return stored;
    const double scale = std::sqrt(double(maxPixels) / double(pixels));
    PixelSize size{std::max(1, int(std::floor(stored.width * scale))), std::max(1, int(std::floor(stored.height * scale)))};
    // A side rounded up to one pixel must not let the other exceed the budget.
    if (std::int64_t(size.width) * size.height > maxPixels) {
        // For 1000 x 2 and a budget of 100, the scale gives 223 x 1 because the height floors to 0
        // and is raised; the width is then cut to 100.
        if (size.height == 1)
            size.width = int(std::max<std::int64_t>(1, maxPixels));
        else
            size.height = int(std::max<std::int64_t>(1, maxPixels / size.width));
    }
    return size;
}

EighthsScale jpegDecodeScale(PixelSize stored, std::int64_t maxPixels)
{
    const auto scaled = [&](int n) {
        return PixelSize{int((std::int64_t(stored.width) * n + 7) / 8), int((std::int64_t(stored.height) * n + 7) / 8)};
    };
    for (int n = 8; n > 1; --n) {
        const PixelSize size = scaled(n);
        if (std::int64_t(size.width) * size.height <= maxPixels)
            return {n, size};
    }
    // One eighth is the smallest step, so this size is returned even when it exceeds the budget.
    return {1, scaled(1)};
}

} // namespace core::image
