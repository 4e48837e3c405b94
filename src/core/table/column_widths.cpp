#include "core/table/column_widths.h"

#include "core/table/text_ruler.h"

#include <algorithm>
#include <string>
#include <thread>

namespace core {

double TextAdvances::measure(std::string_view utf8) const
{
    // A font's own layout of a huge text is slow and overflows past some 33 million pixels.
    if (utf8.size() > kLongTextBytes)
        return sumOfAdvances(utf8, *this);
    double width = 0;
    for (unsigned char c : utf8) {
        if (c >= 128)
            return other ? other(utf8) : width;
        width += ascii[c];
    }
    return width;
}

bool needsOneLineForm(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; });
}

namespace {

void measureRows(const TableSource &source, const TextAdvances &cells, std::size_t begin, std::size_t end,
                 std::vector<double> &widths)
{
    std::string scratch;
    for (std::size_t row = begin; row < end; ++row)
        for (std::size_t column = 0, filled = source.filledColumnCount(row); column < filled; ++column) {
            const double w = cells.measure(source.cell(row, column, scratch));
            if (w > widths[column + 1])
                widths[column + 1] = w;
        }
}

double rowNumberWidth(std::size_t rows, const TextAdvances &numbers)
{
    // The widest number has the most digits; measure it with the widest digit.
    double digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max(digit, double(numbers.ascii[std::size_t(c)]));
    std::size_t digits = 1;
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

    threads = std::max(1u, std::min<unsigned>(threads, unsigned(rows / 4096 + 1)));
    std::vector<std::vector<double>> partial(threads, widths);
    std::vector<std::thread> workers;
    const std::size_t share = (rows + threads - 1) / threads;
    for (unsigned t = 1; t < threads; ++t)
        workers.emplace_back(measureRows, std::cref(source), std::cref(fonts.cell), std::min(rows, t * share),
                             std::min(rows, (t + 1) * share), std::ref(partial[t]));
    measureRows(source, fonts.cell, 0, std::min(rows, share), partial[0]);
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
        if (row % 4096 == 0 && cancelled.load(std::memory_order_relaxed))
            break;
        if (column < source.filledColumnCount(row))
            widest = std::max(widest, fonts.cell.measure(source.cell(row, column, scratch)));
    }
    return widest;
}

} // namespace core
