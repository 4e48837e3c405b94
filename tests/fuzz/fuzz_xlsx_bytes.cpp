// The workbook reader on any bytes, as a file would give them.
#include "fuzz_grid.h"

#include "core/spreadsheet/workbook_reader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const core::WorkbookResult result = core::readWorkbook(std::string_view(reinterpret_cast<const char *>(data), size));
    fuzz::touchGrid(result);
    return 0;
}
