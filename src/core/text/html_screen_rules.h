#pragma once
// Puts the text viewer's own style rules for "body" and "code" into an HTML text where, by
// the rules of CSS, they outrank the document's style sheets and its own style attributes on those
// elements: each is added at the end of the element's style attribute. The rest of the
// text is left byte for byte as it was. Pure; any thread; tolerant of any input.
#include <string>
#include <string_view>

namespace core {

[[nodiscard]] std::string withScreenStyleRules(std::string_view html, std::string_view bodyDeclarations,
                                               std::string_view codeDeclarations);

} // namespace core
