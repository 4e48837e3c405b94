#pragma once
// The order a file manager lists names in: runs of digits compare as numbers ("img2" before
// "img10"), everything else compares without regard to ASCII case. Pure; any thread.
#include <string_view>

namespace core {

// Negative, zero or positive as `a` sorts before, with or after `b`. Names equal but for
// case or leading zeros still differ ("A" before "a", "01" before "1"), so the order is total.
[[nodiscard]] int naturalCompare(std::string_view a, std::string_view b);

[[nodiscard]] inline bool naturalLess(std::string_view a, std::string_view b) { return naturalCompare(a, b) < 0; }

} // namespace core
