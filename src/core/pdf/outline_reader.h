#pragma once
// A PDF's outline read from the file's own objects, every walk bounded: outline items that point
// back at each other, name trees that loop and page trees that claim millions of pages end quickly
// with what could be read.
#include "core/pdf/outline.h"

#include <string>
#include <string_view>
#include <vector>

namespace core::pdf {

// The outline of the document at `path` (empty for none, or when the file cannot be read, or not
// with `password`), well formed and cut to kMaxOutlineEntries. Pages are clamped into the
// `pageCount` pages the renderer shows; an entry whose page cannot be found points at the first.
// Never throws.
std::vector<OutlineEntry> readOutline(const std::string &path, int pageCount, const std::string &password = {});
// The same from a file's bytes already in memory.
std::vector<OutlineEntry> readOutlineFromBytes(std::string_view bytes, int pageCount, const std::string &password = {});

} // namespace core::pdf
