#pragma once
// The orientation tag of a JPEG's EXIF block, read from the bytes of its APP1 segment alone.
// The bytes come from an untrusted file: every offset and count is checked against them.
#include <cstdint>
#include <span>

namespace core::image {

// `app1` is the segment's payload (after its length field): "Exif\0", a pad byte, then a TIFF
// header in either byte order whose first directory may hold tag 0x0112. The orientation
// 1 to 8 found there; 0 when the segment is no EXIF block, or has no usable orientation.
[[nodiscard]] int readExifOrientation(std::span<const std::uint8_t> app1);

} // namespace core::image
