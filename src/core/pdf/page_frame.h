#pragma once
// Where a page's visible box lies in the PDF's user space and how far the page is turned, read
// from the file itself: the renderer reports text in user space but knows neither offset nor turn.
#include "core/pdf/geometry.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace core::pdf {

struct PageFrame {
    RectF box{0, 0, 612, 792}; // the visible box in user space (y up): x, y = its lower-left corner
    int quarterTurns = 0;      // clockwise, 0..3

    // Displayed size in points (width and height swapped on odd turns).
    [[nodiscard]] SizeF displayedSize() const;
    // User space (y up) -> the displayed page's points from its top-left (y down), and back.
    [[nodiscard]] PointF toPage(PointF user) const;
    [[nodiscard]] PointF toUser(PointF page) const;
    // A user-space rectangle given as (left, bottom, width, height) -> the displayed rectangle,
    // normalised.
    [[nodiscard]] RectF toPage(const RectF &user) const;

    friend bool operator==(const PageFrame &, const PageFrame &) = default;
};

// Every page's frame in document order, at most maxPages; empty when the file cannot be read as a
// PDF (or, when protected, not with `password`). A page whose boxes or turn cannot be read gets the
// defaults the renderer uses.
std::vector<PageFrame> readPageFrames(const std::string &path, std::size_t maxPages, const std::string &password = {});
// The same from a file's bytes already in memory.
std::vector<PageFrame> readPageFramesFromBytes(std::span<const std::uint8_t> bytes, std::size_t maxPages);

} // namespace core::pdf
