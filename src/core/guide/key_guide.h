#pragma once
// The one list of keys: every screen's keys with what they do, from which the command line's
// help, the manual page, the README and the in-app sheet of keys are all made.
#include <span>
#include <string>
#include <string_view>

namespace core {

struct KeyEntry {
    std::string_view keys;   // "Ctrl+Plus, Ctrl+Minus"
    std::string_view action; // "zoom in or out"
};

struct KeyGroup {
    std::string_view title; // "PDF view"
    std::span<const KeyEntry> entries;
};

[[nodiscard]] std::span<const KeyGroup> keyGuide();

// Plain text for a terminal: a heading per group, then the keys in a column and the actions
// wrapped beside them, each line at most `width` characters where a word allows.
[[nodiscard]] std::string keyGuideText(std::size_t width);
// A Markdown section: a sub-heading and a two-column table per group.
[[nodiscard]] std::string keyGuideMarkdown();
// Manual-page source (roff): a subsection and tagged paragraphs per group.
[[nodiscard]] std::string keyGuideRoff();

// Text made safe for roff: backslashes doubled, a leading dot or quote protected, and hyphens
// that are minus signs or option dashes kept literal.
[[nodiscard]] std::string roffEscape(std::string_view text);

} // namespace core
