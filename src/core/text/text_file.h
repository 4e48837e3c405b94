#pragma once
// Reads a whole file as strictly decoded UTF-8 text, the way the text viewer does. Any
// thread; never throws.
#include <string>

namespace core {

struct TextFileResult {
    std::string text;  // without a leading byte-order mark
    std::string error; // empty on success
    [[nodiscard]] bool ok() const { return error.empty(); }
};

[[nodiscard]] TextFileResult readTextFile(const std::string &path);

} // namespace core
