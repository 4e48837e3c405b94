#pragma once
// Which preview the file-preview component shows for a path, by the extension of the
// path's last non-empty component.
#include <string>
#include <string_view>

namespace core {

enum class PreviewKind { Pdf, Picture, Unsupported };

// ".pdf"-style extension of the last non-empty component (backslash and slash both separate),
// lower-cased, dot included; empty when that component has no dot or only a leading one.
[[nodiscard]] std::string previewExtension(std::string_view path);
[[nodiscard]] PreviewKind previewKindForPath(std::string_view path);

} // namespace core
