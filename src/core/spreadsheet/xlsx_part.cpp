#include "core/spreadsheet/xlsx_part.h"

#include <zip.h>

namespace core {

XlsxPart::XlsxPart(zip_file *file, std::string name, std::uint64_t packedBytes)
    : m_file(file), m_name(std::move(name)), m_packedBytes(packedBytes)
{
}

XlsxPart::~XlsxPart()
{
    zip_fclose(m_file);
}

bool XlsxPart::exceedsBounds(std::uint64_t inflated, std::uint64_t packed)
{
    if (inflated > kMaxPartBytes)
        return true;
    return inflated > kRatioFloorBytes && inflated / kMaxInflateRatio > packed;
}

std::int64_t XlsxPart::read(char *data, std::size_t size)
{
    const zip_int64_t n = zip_fread(m_file, data, size);
    if (n < 0) {
        m_error = "Damaged Excel file: cannot read " + m_name + ": " + zip_file_strerror(m_file);
        return -1;
    }
    m_inflatedBytes += static_cast<std::uint64_t>(n);
    if (exceedsBounds(m_inflatedBytes, m_packedBytes)) {
        m_error = "Part too large: " + m_name +
                  " inflates beyond the limit (2 GiB, or 100 times its packed size above 64 MiB), more than this "
                  "viewer reads; the file itself may be fine";
        return -1;
    }
    return n;
}

} // namespace core
