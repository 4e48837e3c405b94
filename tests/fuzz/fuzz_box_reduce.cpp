// The reduced copy of a picture: the factor chosen for any picture and area, and the rows reduced
// in buffers cut to the exact size the caller promises, so a read or write past them shows.
// The input: four 32-bit sizes (picture and area), the factor, the width and the stride's pad,
// then the pixels, repeated as needed.
#include "core/image/box_reduce.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kHeader = 16 + 4;

void checkFactor(const std::uint8_t *data)
{
    std::int32_t sides[4];
    std::memcpy(sides, data, sizeof sides);
    const core::image::PixelSize picture{sides[0], sides[1]}, area{sides[2], sides[3]};
    const std::int64_t factor = core::image::reduceFactor(picture, area);
    if (factor < 1 || factor > core::image::kMaxReduceFactor)
        std::abort();
    if (picture.width <= 0 || picture.height <= 0 || area.width <= 0 || area.height <= 0) {
        if (factor != 1)
            std::abort();
        return;
    }
    // Reduced, the picture is still at least as large as it shows; one more would make it smaller.
    const auto fits = [&](std::int64_t f) {
        return f * area.width <= picture.width || f * area.height <= picture.height;
    };
    if ((factor > 1 && !fits(factor)) || (factor < core::image::kMaxReduceFactor && fits(factor + 1)))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < kHeader)
        return 0;
    checkFactor(data);
    const int factor = int(data[16] % 40) - 1;
    const int width = (data[17] | (data[18] & 1) << 8);
    const std::size_t stride = std::size_t(width) * 4 + data[19] % 8;
    const std::uint8_t *pixels = data + kHeader;
    const std::size_t count = size - kHeader;

    // Nothing is read or written for a factor the rows cannot hold.
    const int blocks = factor >= 1 ? width / factor : 0;
    const std::size_t rowsBytes = blocks > 0 ? std::size_t(factor - 1) * stride + std::size_t(width) * 4 : 0;
    std::vector<std::uint8_t> rows(rowsBytes);
    for (std::size_t i = 0; i < rows.size() && count > 0; ++i)
        rows[i] = pixels[i % count];
    std::vector<std::uint8_t> out(std::size_t(blocks) * 4);
    core::image::reduceRows(rows.data(), stride, width, factor, out.data());

    // Each channel of a block's mean lies between its least and its greatest.
    for (int block = 0; block < blocks; ++block)
        for (int c = 0; c < 4; ++c) {
            std::uint8_t least = 255, greatest = 0;
            for (int y = 0; y < factor; ++y)
                for (int x = 0; x < factor; ++x) {
                    const std::uint8_t v = rows[std::size_t(y) * stride + (std::size_t(block) * factor + x) * 4 + c];
                    least = std::min(least, v);
                    greatest = std::max(greatest, v);
                }
            const std::uint8_t mean = out[std::size_t(block) * 4 + c];
            if (mean < least || mean > greatest)
                std::abort();
        }
    return 0;
}
