/*
 * Checks an outline in one pass, comparing each depth with the previous one; an empty outline
 * passes.
 */
#include "core/pdf/outline.h"

namespace core::pdf {

bool isWellFormedOutline(std::span<const OutlineEntry> entries)
{
    std::int32_t previous = -1;
    for (const OutlineEntry &entry : entries) {
        if (entry.depth < 0 || entry.depth > previous + 1 || entry.page < 0)
            return false;
        previous = entry.depth;
    }
    return true;
}

} // namespace core::pdf
