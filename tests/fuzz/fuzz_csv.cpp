// The CSV reader on any bytes, fed in blocks whose sizes the input chooses: the
// first byte seeds the block sizes, so block boundaries fall everywhere.
#include "core/spreadsheet/csv_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::uint32_t state = data[0] * 2654435761u + 1;
    const char *text = reinterpret_cast<const char *>(data + 1);
    const std::size_t length = size - 1;
    core::CsvReader reader;
    for (std::size_t at = 0; at < length;) {
        state = state * 1103515245u + 12345u;
        const std::size_t block = 1 + (state >> 16) % 97;
        const std::size_t n = block < length - at ? block : length - at;
        reader.feed(std::string_view(text + at, n));
        at += n;
    }
    const core::CsvResult result = reader.finish();
    // Every field the table claims must be readable.
    std::string sink;
    if (result.ok())
        for (std::size_t r = 0; r < result.table.rowCount(); ++r)
            for (std::size_t f = 0; f < result.table.fieldCount(r); ++f)
                result.table.appendTextForm(sink, r, f);
    return 0;
}
