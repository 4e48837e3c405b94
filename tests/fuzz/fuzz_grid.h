// Reads every stored text of a decoded sheet, so that a grid pointing outside its
// storage fails under the sanitizers.
#pragma once

#include "core/spreadsheet/workbook_reader.h"

#include <cstddef>
#include <cstdlib>

namespace fuzz {

inline void touchGrid(const core::WorkbookResult &result)
{
    if (!result.ok())
        return;
    const core::TextGrid &grid = result.sheet;
    std::size_t total = 0;
    for (std::size_t r = 0; r < grid.rowCount(); ++r)
        for (std::size_t c = 0; c < grid.storedWidth(r); ++c)
            total += grid.cell(r, c).size();
    if (total > (std::size_t{1} << 40)) // more text than any grid can hold
        std::abort();
}

} // namespace fuzz
