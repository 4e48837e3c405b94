/*
 * Finds the pixel-free widths a table's columns need by taking the maximum over headings and
 * cells. The full measurement seeds one vector with the heading and row-number widths, gives each
 * thread its own copy and a separate block of rows, then merges the copies by maximum once the
 * workers have joined. Where digits share one width, numbers are added up from glyph advances, and
 * a double is written out only if its upper bound exceeds the widest so far. The single-column
 * variant runs on the calling thread and can be cancelled.
 */
#include "core/table/column_widths.h"

#include "core/spreadsheet/number_text.h"
#include "core/table/text_ruler.h"

#include <algorithm>
#include <limits>
#include <string>
#include <thread>

namespace core {

bool needsOneLineForm(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; });
}

namespace {

// Widths of numbers from their digits, for a font whose digits are of one width.
class NumberWidths
{
public:
    // The exponent part takes the wider of plus and minus, so the sum stays an upper bound
    // whichever sign is written.
    explicit NumberWidths(const TextAdvances &font)
        : m_digit(font.ascii['0']), m_minus(font.ascii['-']), m_point(font.ascii['.']),
          m_exponent(font.ascii['e'] + std::max(font.ascii['+'], font.ascii['-'])),
          m_leastBound(m_digit * kLeastBoundDigits + m_point)
    {
    }
    [[nodiscard]] double integer(std::int64_t value) const
    {
        return (value < 0 ? m_minus : 0) + m_digit * integerTextDigits(value);
    }
    // At least the width of the double's text; infinite for the words of NaN and the infinities.
    // Below the least bound a double other than zero may have, none is looked for.
    [[nodiscard]] double doubleAtMost(double value, double widest) const
    {
        // Infinity exceeds every finite width, so the caller falls through to writing the double
        // out and measuring it.
        if (widest < m_leastBound)
            return std::numeric_limits<double>::infinity();
        NumberTextBound bound;
        if (!doubleTextBound(value, bound))
            return std::numeric_limits<double>::infinity();
        // With digits 7 wide, a minus of 4 and a point of 3, a bound of 17 digits with both signs
        // gives 4 + 3 + 119 = 126; a column already 130 wide skips that number.
        return (bound.minus ? m_minus : 0) + (bound.point ? m_point : 0) + (bound.exponent ? m_exponent : 0) +
               m_digit * bound.digits;
    }

private:
    static constexpr int kLeastBoundDigits = 17; // of a shortest round-trip double
    double m_digit, m_minus, m_point, m_exponent, m_leastBound;
};

void measureRows(const TableSource &source, const TextAdvances &cells, std::size_t begin, std::size_t end,
                 std::vector<double> &widths)
{
    const bool byDigits = cells.digitsOfOneWidth();
    const NumberWidths numbers(cells);
    std::string scratch;
    for (std::size_t row = begin; row < end; ++row)
        for (std::size_t column = 0, filled = source.filledColumnCount(row); column < filled; ++column) {
            // Slot 0 belongs to the row numbers, so source column 0 is kept in slot 1.
            double &widest = widths[column + 1];
            double w = 0;
            const CellValue value = byDigits ? source.value(row, column, scratch) : CellValue{};
            if (byDigits && value.kind == CellValue::Kind::Integer) {
                w = numbers.integer(value.integer);
            } else if (byDigits && value.kind == CellValue::Kind::Double) {
                // Written out only when it might be the widest so far, as the source writes it.
                if (numbers.doubleAtMost(value.number, widest) <= widest)
                    continue;
                scratch.clear();
                appendDoubleText(scratch, value.number);
                w = cells.measure(scratch);
            } else {
                w = cells.measure(byDigits ? value.text : source.cell(row, column, scratch));
            }
            widest = std::max(widest, w);
        }
}

double rowNumberWidth(std::size_t rows, const TextAdvances &numbers)
{
    // The widest number has the most digits; measure it with the widest digit.
    double digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max(digit, double(numbers.ascii[std::size_t(c)]));
    std::size_t digits = 1;
    // For 1234 rows the loop divides three times, giving 4 digits.
    for (std::size_t n = rows; n >= 10; n /= 10)
        ++digits;
    return rows == 0 ? 0 : digit * double(digits);
}

} // namespace

std::vector<double> measureColumnWidths(const TableSource &source, const ColumnFonts &fonts, unsigned threads)
{
    const std::size_t columns = source.columnCount();
    const std::size_t rows = source.rowCount();
    std::vector<double> widths(columns + 1, 0.0);
    widths[0] = std::max(fonts.heading.measure(kRowNumberHeading), rowNumberWidth(rows, fonts.rowNumber));
    std::string scratch;
    for (std::size_t column = 0; column < columns; ++column)
        widths[column + 1] = fonts.heading.measure(source.heading(column, scratch));

    // Gives one more thread than there are full blocks of 4096 rows, at most: 10000 rows allow 3
    // even if 8 are asked for, and a request for 0 becomes 1.
    threads = std::max(1u, std::min<unsigned>(threads, unsigned(rows / 4096 + 1)));
    // Starting from the heading widths lets doubles narrower than their heading be skipped at
    // once. The outer vector must not be resized while workers hold references into it.
    std::vector<std::vector<double>> partial(threads, widths);
    std::vector<std::thread> workers;
    // Rounded up so that no row is left over: 10000 rows on 3 threads make shares of 3334, and the
    // last block, 6668 to 10000, is cut short by the min.
    const std::size_t share = (rows + threads - 1) / threads;
    for (unsigned t = 1; t < threads; ++t)
        workers.emplace_back(measureRows, std::cref(source), std::cref(fonts.cell), std::min(rows, t * share),
                             std::min(rows, (t + 1) * share), std::ref(partial[t]));
    measureRows(source, fonts.cell, 0, std::min(rows, share), partial[0]);
    // The merge below reads what the workers write, so all of them must have finished first.
    for (std::thread &worker : workers)
        worker.join();
    for (const std::vector<double> &part : partial)
        for (std::size_t c = 0; c < widths.size(); ++c)
            widths[c] = std::max(widths[c], part[c]);
    return widths;
}

double measureColumnWidth(const TableSource &source, std::size_t column, const ColumnFonts &fonts,
                          const std::atomic<bool> &cancelled)
{
    if (column >= source.columnCount())
        return 0;
    std::string scratch;
    double widest = fonts.heading.measure(source.heading(column, scratch));
    for (std::size_t row = 0, rows = source.rowCount(); row < rows; ++row) {
        // Row 0 is checked too, so a call cancelled beforehand returns the heading's width alone.
        if (row % 4096 == 0 && cancelled.load(std::memory_order_relaxed))
            break;
        if (column < source.filledColumnCount(row))
            widest = std::max(widest, fonts.cell.measure(source.cell(row, column, scratch)));
    }
    return widest;
}

} // namespace core
