#include "core/image/exif_orientation.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace core::image {

namespace {

constexpr std::size_t kExifPrefix = 6; // "Exif", a zero, a pad byte
constexpr std::size_t kTiffHeader = 8; // byte order, 42, offset of the first directory
constexpr std::size_t kEntrySize = 12; // tag, type, count, value or offset
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;

class TiffBytes
{
public:
    TiffBytes(std::span<const std::uint8_t> bytes, bool bigEndian) : m_bytes(bytes), m_bigEndian(bigEndian) {}

    // Callers check `at + 2` (or `at + 4`) against size() first.
    [[nodiscard]] std::uint16_t u16(std::size_t at) const
    {
        const unsigned a = m_bytes[at], b = m_bytes[at + 1];
        return std::uint16_t(m_bigEndian ? (a << 8) | b : (b << 8) | a);
    }
    [[nodiscard]] std::uint32_t u32(std::size_t at) const
    {
        const std::uint32_t high = u16(at), low = u16(at + 2);
        return m_bigEndian ? (high << 16) | low : (low << 16) | high;
    }
    [[nodiscard]] std::size_t size() const { return m_bytes.size(); }

private:
    std::span<const std::uint8_t> m_bytes;
    bool m_bigEndian;
};

} // namespace

int readExifOrientation(std::span<const std::uint8_t> app1)
{
    static constexpr std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0};
    if (app1.size() < kExifPrefix + kTiffHeader || !std::equal(std::begin(kExif), std::end(kExif), app1.begin()))
        return 0;
    const std::span<const std::uint8_t> tiff = app1.subspan(kExifPrefix);
    bool bigEndian = false;
    if (tiff[0] == 'M' && tiff[1] == 'M')
        bigEndian = true;
    else if (tiff[0] != 'I' || tiff[1] != 'I')
        return 0;
    const TiffBytes bytes(tiff, bigEndian);
    if (bytes.u16(2) != 42)
        return 0;
    // Offsets are 32-bit and may point anywhere: compare in size_t, never add past the size.
    const std::size_t directory = bytes.u32(4);
    if (directory > bytes.size() || bytes.size() - directory < 2)
        return 0;
    const std::size_t entries = bytes.u16(directory);
    const std::size_t room = (bytes.size() - directory - 2) / kEntrySize; // entries a cut-off block still holds
    for (std::size_t i = 0; i < entries && i < room; ++i) {
        const std::size_t entry = directory + 2 + i * kEntrySize;
        if (bytes.u16(entry) != kOrientationTag)
            continue;
        if (bytes.u16(entry + 2) != kShortType || bytes.u32(entry + 4) == 0)
            return 0;
        const int value = bytes.u16(entry + 8); // one SHORT sits in the value field's first two bytes
        return value >= 1 && value <= 8 ? value : 0;
    }
    return 0;
}

} // namespace core::image
