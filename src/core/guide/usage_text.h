#pragma once
// What `pellory --help` and `pellory-dump --help` print, and the manual pages made from the same
// words, so that the two never tell different stories.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// A kind of document and the usual names of its files (".pdf"), as the help lists them.
struct FileTypeGroup {
    std::string label;
    std::vector<std::string> extensions;
};

[[nodiscard]] std::string usageText(std::span<const FileTypeGroup> fileTypes);
[[nodiscard]] std::string dumpUsageText();

// A manual page in roff for `pellory` or `pellory-dump` (empty for any other name).
[[nodiscard]] std::string manualPage(std::string_view program, std::string_view version,
                                     std::span<const FileTypeGroup> fileTypes = {});

} // namespace core
