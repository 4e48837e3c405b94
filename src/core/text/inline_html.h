#pragma once
// A tag of raw HTML inside Markdown text, as a Markdown reader meets it: read on its own,
// without a document around it. Pure; any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

struct InlineHtmlTag {
    enum class Kind : std::uint8_t { Other, Start, End } kind = Kind::Other; // Other: a comment, a declaration, no tag
    std::string name; // lower-cased
    std::vector<std::pair<std::string, std::string>> attributes; // names lower-cased, entities left as written

    // The first attribute of this name, or nothing.
    [[nodiscard]] const std::string *attribute(std::string_view name) const;
};

[[nodiscard]] InlineHtmlTag readInlineHtmlTag(std::string_view raw);

// A length attribute as HTML reads one ("40", " 40px"); 0 for none, a percentage or garbage.
[[nodiscard]] double htmlPixels(const std::string *value);

} // namespace core
