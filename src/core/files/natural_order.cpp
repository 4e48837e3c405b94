#include "core/files/natural_order.h"

namespace core {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Compares the digit runs starting at a[i] and b[j] by value and moves past them.
int compareNumbers(std::string_view a, size_t &i, std::string_view b, size_t &j)
{
    while (i < a.size() && a[i] == '0' && i + 1 < a.size() && isDigit(a[i + 1]))
        ++i;
    while (j < b.size() && b[j] == '0' && j + 1 < b.size() && isDigit(b[j + 1]))
        ++j;
    size_t endA = i, endB = j;
    while (endA < a.size() && isDigit(a[endA]))
        ++endA;
    while (endB < b.size() && isDigit(b[endB]))
        ++endB;
    // Without leading zeros, the longer run is the larger number; runs of any length are fine.
    int result = endA - i < endB - j ? -1 : endA - i > endB - j ? 1 : a.substr(i, endA - i).compare(b.substr(j, endB - j));
    i = endA;
    j = endB;
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

} // namespace

int naturalCompare(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            if (const int byNumber = compareNumbers(a, i, b, j))
                return byNumber;
            continue;
        }
        // Bytes of UTF-8 sequences compare as unsigned, which keeps code point order.
        const auto ca = static_cast<unsigned char>(lower(a[i]));
        const auto cb = static_cast<unsigned char>(lower(b[j]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Equal as a person reads them: fall back on the bytes, so that no two names tie.
    const int exact = a.compare(b);
    return exact < 0 ? -1 : exact > 0 ? 1 : 0;
}

} // namespace core
