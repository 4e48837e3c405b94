#pragma once
// Document kinds, the extensions each viewer's dialog offers, and the rules that
// the pick procedure and the file-name line apply to a chosen path.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

enum class DocumentKind { Image, Video, Pdf, Excel, Csv, Text, Audio };

inline constexpr DocumentKind kAllDocumentKinds[] = {DocumentKind::Image, DocumentKind::Video, DocumentKind::Pdf,
                                                     DocumentKind::Excel, DocumentKind::Csv,   DocumentKind::Text,
                                                     DocumentKind::Audio};

// The lower-case key a catalogue card names ("image", "pdf", ...).
[[nodiscard]] std::string_view documentKindKey(DocumentKind kind);
// Keys are compared exactly: "PDF" is not a key.
[[nodiscard]] std::optional<DocumentKind> documentKindFromKey(std::string_view key);

// Extensions the viewer's open-file dialog lists, lower-case, without the dot, in dialog order.
[[nodiscard]] std::span<const std::string_view> acceptedExtensions(DocumentKind kind);

// "Files (*.xlsx,*.xls)" and "*.xlsx;*.xls".
[[nodiscard]] std::string dialogFilterLabel(std::span<const std::string_view> extensions);
[[nodiscard]] std::string dialogFilterPattern(std::span<const std::string_view> extensions);

// Text after the last '.' of the lower-cased path (ASCII lower-casing); empty when there is no dot.
[[nodiscard]] std::string lowerExtensionAfterLastDot(std::string_view path);
[[nodiscard]] bool passesExtensionTest(std::string_view path, std::span<const std::string_view> extensions);

// Name shown for a path: the text after its last backslash or slash, the whole path when it has neither.
[[nodiscard]] std::string_view displayFileName(std::string_view path);

} // namespace core
