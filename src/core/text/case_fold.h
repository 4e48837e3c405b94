#pragma once
// Case folding for finding text regardless of case, one UTF-16 unit at a time: every
// character of the Basic Multilingual Plane that folds to a single other character of it
// ("A" and "a", "Ä" and "ä", "Σ", "σ" and "ς", "K" and the Kelvin sign) maps to the same
// unit, so a folded text keeps its length and its offsets. Foldings into more than one
// character ("ß" and "ss") and letters beyond the plane are left as they are. Pure; any
// thread.
#include <array>
#include <string>
#include <string_view>

namespace core {

// Every unit's folding, made on first use; a loop over a long text looks up here directly.
[[nodiscard]] const std::array<char16_t, 0x10000> &caseFolds();
[[nodiscard]] inline char16_t foldCase(char16_t unit) { return caseFolds()[unit]; }
// A UTF-8 text folded character by character into `out`, which may come out shorter or longer.
void foldCase(std::string_view utf8, std::string &out);

} // namespace core
