/*
 * Scans a field once to decide separately for TSV and CSV whether it needs quotes; only TSV cares
 * where a quote stands.
 */
#include "core/table/table_copy.h"

namespace core::copy_detail {

Quoting quotingOf(std::string_view text)
{
    Quoting q{!text.empty() && text.front() == '"', false};
    for (char c : text) {
        switch (c) {
        case '\t': q.tsv = true; break;
        case '\n':
        case '\r': q.tsv = q.csv = true; break;
        case ',':
        case '"': q.csv = true; break;
        default: break;
        }
    }
    return q;
}

} // namespace core::copy_detail
