#pragma once
// A document's outline (bookmarks), flattened in reading order: each entry's depth says where
// it hangs, 0 at the top, a child one deeper than the entry it follows.
#include <cstdint>
#include <span>
#include <string>

namespace core::pdf {

struct OutlineEntry {
    std::int32_t depth = 0;
    std::int32_t page = 0; // 0-based
    // A point on the page in points from its top-left; negative where the entry gives none.
    double x = -1;
    double y = -1;
    std::string title; // UTF-8
    [[nodiscard]] bool hasPosition() const { return y >= 0; }
    friend bool operator==(const OutlineEntry &, const OutlineEntry &) = default;
};

// Outlines longer than this are cut; titles are cut to kMaxOutlineTitle bytes.
inline constexpr std::size_t kMaxOutlineEntries = 20000;
inline constexpr std::size_t kMaxOutlineTitle = 512;

// Depths start at 0 and go down at most one level at a time; pages are not negative.
[[nodiscard]] bool isWellFormedOutline(std::span<const OutlineEntry> entries);

} // namespace core::pdf
