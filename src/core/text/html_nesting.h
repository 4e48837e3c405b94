#pragma once
// HTML parsers and renderers spend time on each tag in proportion to how many elements are
// open around it, so a document of nothing but nested tags costs them the square of its size.
// This reads the tags as a tokenizer would and leaves out the start and end tags of elements
// opened deeper than `maxDepth`; what they hold stays, on lines of their own where they were
// blocks. Elements whose end tag may be left out (p, li, td and the like) do not count, so
// untidy documents of normal depth pass unchanged. Pure; any thread; linear in the input.
#include <string>
#include <string_view>

namespace core {

inline constexpr int kHtmlParsedNesting = 256;

[[nodiscard]] std::string withBoundedNesting(std::string_view html, int maxDepth = kHtmlParsedNesting);

} // namespace core
