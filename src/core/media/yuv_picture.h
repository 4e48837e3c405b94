#pragma once
// Decoded video pictures to RGB: 4:2:0 YUV, planar (I420, YV12) or with interleaved chroma
// (NV12, NV21), into 0xAARRGGBB pixels. Plain integer arithmetic, so that a worker can do it.
#include <cstdint>

namespace core::media {

struct YuvPlane {
    const std::uint8_t *data = nullptr;
    int stride = 0; // bytes from one row to the next
};

enum class YuvMatrix { Bt601, Bt709 };
enum class YuvRange { Limited, Full };

// `chromaStep` is 1 when U and V are planes of their own and 2 when they alternate in one plane
// (then `v` points one byte after `u`). `out` holds `height` rows of `outStride` pixels.
void yuv420ToArgb(YuvPlane y, YuvPlane u, YuvPlane v, int chromaStep, int width, int height, YuvMatrix matrix,
                  YuvRange range, std::uint32_t *out, int outStride);

} // namespace core::media
