#pragma once
// The content types that open when a file comes from outside the dialogs (command line,
// desktop, drop), and what each opens as. Plain data: the toolkit's MIME database does the
// matching, and the desktop entry lists the offered rows.
#include "core/files/file_kinds.h"
#include "core/text/text_view_rules.h"

#include <span>
#include <string_view>

namespace core {

struct ContentRoute {
    DocumentKind kind = DocumentKind::Text;
    TextBody body = TextBody::Plain; // which body the text viewer uses; Plain for other kinds
    friend bool operator==(const ContentRoute &, const ContentRoute &) = default;
};

// Whether the desktop entry offers Pellory for the type.
enum class DesktopOffer { Offered, NotOffered };

struct ContentTypeRow {
    std::string_view mimeType; // canonical name, never an alias
    ContentRoute route;
    DesktopOffer offer = DesktopOffer::Offered;
};

// A type opens as the first row that it is or inherits from, so a row comes before the
// rows of its ancestors (text/csv before text/plain).
[[nodiscard]] std::span<const ContentTypeRow> contentTypeRows();

} // namespace core
