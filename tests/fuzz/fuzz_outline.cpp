// The PDF outline reader on any bytes, as a file would give them: its walks of the outline, the
// name trees and the page tree run over whatever objects the library makes of them.
#include "core/pdf/outline_reader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

constexpr int kPageCount = 1 << 16;

bool sane(const core::pdf::OutlineEntry &entry)
{
    return entry.page < kPageCount && std::isfinite(entry.x) && std::isfinite(entry.y) &&
           entry.title.size() <= core::pdf::kMaxOutlineTitle;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto entries =
        core::pdf::readOutlineFromBytes(std::string_view(reinterpret_cast<const char *>(data), size), kPageCount);
    if (entries.size() > core::pdf::kMaxOutlineEntries || !core::pdf::isWellFormedOutline(entries))
        std::abort();
    for (const auto &entry : entries)
        if (!sane(entry))
            std::abort();
    return 0;
}
