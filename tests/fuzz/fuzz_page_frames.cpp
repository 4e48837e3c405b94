// The PDF page-frame reader on any bytes, as a file would give them: its own walk of the page tree
// (budgets, depth, loops) runs over whatever objects the library makes of them.
#include "core/pdf/page_frame.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

// Enough to pass the root /Count cap and the step budget's share per page.
constexpr std::size_t kMaxPages = 1U << 16;

bool sane(const core::pdf::PageFrame &frame)
{
    const core::pdf::RectF &box = frame.box;
    return frame.quarterTurns >= 0 && frame.quarterTurns <= 3 && std::isfinite(box.x) && std::isfinite(box.y) &&
           std::isfinite(box.width) && std::isfinite(box.height) && box.width > 0 && box.height > 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto frames = core::pdf::readPageFramesFromBytes(std::span(data, size), kMaxPages);
    if (frames.size() > kMaxPages)
        std::abort();
    for (const auto &frame : frames)
        if (!sane(frame))
            std::abort();
    return 0;
}
