#pragma once
// What `pellory --help` and `pellory-dump --help` print, and the manual pages made from the same
// words, so that the two never tell different stories.
#include <string>
#include <string_view>

namespace core {

[[nodiscard]] std::string usageText();
[[nodiscard]] std::string dumpUsageText();

// A manual page in roff for `pellory` or `pellory-dump` (empty for any other name).
[[nodiscard]] std::string manualPage(std::string_view program, std::string_view version);

} // namespace core
