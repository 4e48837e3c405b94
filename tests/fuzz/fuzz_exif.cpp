// The EXIF orientation reader on any APP1 payload, as a JPEG file's segment gives it.
#include "core/image/exif_orientation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::span<const std::uint8_t> app1(data, size);
    const int orientation = core::image::readExifOrientation(app1);
    if (orientation < 0 || orientation > 8)
        std::abort();
    // A segment cut short reads what it still holds: an orientation it finds is the whole one's.
    for (const std::size_t cut : {size / 2, size - (size > 0)}) {
        const int early = core::image::readExifOrientation(app1.first(cut));
        if (early != 0 && early != orientation)
            std::abort();
    }
    return 0;
}
