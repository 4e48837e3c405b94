// A number's display text reads back as the stored number: eight bytes as a double
// and as an integer, through the texts the viewers show and the CSV reader's parse.
#include "core/spreadsheet/csv_number.h"
#include "core/spreadsheet/number_text.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 8)
        return 0;
    double number;
    std::memcpy(&number, data, sizeof number);
    std::int64_t integer;
    std::memcpy(&integer, data, sizeof integer);

    const auto readDouble = core::parseCsvNumber(core::doubleText(number));
    const double *back = std::get_if<double>(&readDouble);
    const std::int64_t *whole = std::get_if<std::int64_t>(&readDouble);
    // Whole values keep ".0", so their texts read back as doubles, never as integers.
    if (!back || whole)
        std::abort();
    if (std::isnan(number) ? !std::isnan(*back) : std::memcmp(back, &number, sizeof number) != 0)
        std::abort();

    const auto readInteger = core::parseCsvNumber(core::integerText(integer));
    const std::int64_t *same = std::get_if<std::int64_t>(&readInteger);
    if (!same || *same != integer)
        std::abort();
    return 0;
}
