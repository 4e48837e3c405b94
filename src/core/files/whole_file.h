#pragma once
// Reads a whole file into memory, in a buffer of its size. Any thread; never throws.
#include <string>

namespace core {

// Empty on success; otherwise "Cannot open file: ..." or "Cannot read file: ...".
[[nodiscard]] std::string readWholeFile(const std::string &path, std::string &bytes);

} // namespace core
