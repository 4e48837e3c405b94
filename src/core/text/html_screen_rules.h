#pragma once
// Puts the text viewer's own style rules for "body" and "code" into an HTML text where they
// outrank the document's style sheets and its own style attributes on those elements: each is
// added at the end of the element's style attribute, and at both ends of every style sheet rule
// whose selector reaches the body (by name, id, class, attribute or "*") or ends in "code", since
// the renderer lets a sheet outrank the body's style attribute and keeps the first size it meets.
//
// Each img element is written anew: one whose picture is not shown becomes its alternative text
// (escaped; nothing without one); one that is shown keeps the attributes the HTML parser saw, so
// that the renderer reads the same source, with a pixel width and height from its style or its
// attributes as plain numbers the renderer understands.
//
// The rest of the text is left byte for byte as it was. Pure; any thread; tolerant of any input.
#include <functional>
#include <string>
#include <string_view>

namespace core {

// Whether the img element with this source address keeps its picture.
using PictureFilter = std::function<bool(std::string_view source)>;

// The sources the HTML body can show at all: data, asset and network pictures.
[[nodiscard]] bool isShowablePicture(std::string_view source);

[[nodiscard]] std::string withScreenStyleRules(std::string_view html, std::string_view bodyDeclarations,
                                               std::string_view codeDeclarations,
                                               const PictureFilter &showPicture = isShowablePicture);

} // namespace core
