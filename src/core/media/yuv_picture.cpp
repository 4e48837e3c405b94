/*
 * Converts row by row in fixed point: the matrix and range choose one set of coefficients, each
 * pixel combines its luma with a chroma sample shared by a 2 by 2 block, and `channel` brings each
 * sum back to a byte.
 */
#include "core/media/yuv_picture.h"

#include <algorithm>

namespace core::media {

namespace {

// Coefficients scaled by 256: luma gain, then V to red, U and V to green, U to blue.
struct Coefficients {
    int y, rv, gu, gv, bu;
};

constexpr Coefficients coefficients(YuvMatrix matrix, YuvRange range)
{
    if (range == YuvRange::Full)
        return matrix == YuvMatrix::Bt709 ? Coefficients{256, 403, 48, 120, 475} : Coefficients{256, 359, 88, 183, 454};
    // Limited range has larger gains to stretch luma 16 to 235 over 0 to 255: white gives 298 *
    // 219 = 65262, which `channel` rounds to 255.
    return matrix == YuvMatrix::Bt709 ? Coefficients{298, 459, 55, 136, 541} : Coefficients{298, 409, 100, 208, 516};
}

// Adding 128 rounds to nearest; the clamp keeps an out-of-range sum from spilling into the
// neighbouring colour's bits.
constexpr std::uint32_t channel(int scaled) { return std::uint32_t(std::clamp((scaled + 128) >> 8, 0, 255)); }

} // namespace

void yuv420ToArgb(YuvPlane y, YuvPlane u, YuvPlane v, int chromaStep, int width, int height, YuvMatrix matrix,
                  YuvRange range, std::uint32_t *out, int outStride)
{
    const Coefficients k = coefficients(matrix, range);
    const int black = range == YuvRange::Full ? 0 : 16;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t *ys = y.data + row * y.stride;
        // Halving rounds down, so an odd last row or column still needs a chroma sample of its
        // own.
        const std::uint8_t *us = u.data + (row / 2) * u.stride;
        const std::uint8_t *vs = v.data + (row / 2) * v.stride;
        std::uint32_t *line = out + row * outStride;
        for (int col = 0; col < width; ++col) {
            const int c = k.y * (ys[col] - black);
            const int d = us[(col / 2) * chromaStep] - 128;
            const int e = vs[(col / 2) * chromaStep] - 128;
            line[col] = 0xFF000000u | channel(c + k.rv * e) << 16 | channel(c - k.gu * d - k.gv * e) << 8 |
                        channel(c + k.bu * d);
        }
    }
}

} // namespace core::media
