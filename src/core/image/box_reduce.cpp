#include "core/image/box_reduce.h"

#include <algorithm>

namespace core::image {

int reduceFactor(PixelSize picture, PixelSize area)
{
    if (area.width <= 0 || area.height <= 0 || picture.width <= 0 || picture.height <= 0)
        return 1;
    // Fitted, the picture shows at min(area / picture) of its size; a factor up to the inverse
    // of that keeps the copy at least as large as what shows.
    const int factor = std::max(picture.width / area.width, picture.height / area.height);
    return std::clamp(factor, 1, kMaxReduceFactor);
}

void reduceRows(const std::uint8_t *rows, std::size_t stride, int width, int factor, std::uint8_t *out)
{
    if (factor < 1 || width < factor)
        return;
    const int blocks = width / factor;
    const std::uint32_t count = std::uint32_t(factor) * std::uint32_t(factor);
    for (int block = 0; block < blocks; ++block) {
        std::uint32_t sum[4] = {0, 0, 0, 0};
        for (int y = 0; y < factor; ++y) {
            const std::uint8_t *pixel = rows + std::size_t(y) * stride + std::size_t(block) * std::size_t(factor) * 4;
            for (int x = 0; x < factor; ++x, pixel += 4) {
                sum[0] += pixel[0];
                sum[1] += pixel[1];
                sum[2] += pixel[2];
                sum[3] += pixel[3];
            }
        }
        for (int c = 0; c < 4; ++c)
            out[std::size_t(block) * 4 + std::size_t(c)] = std::uint8_t((sum[c] + count / 2) / count);
    }
}

} // namespace core::image
