// pellory-dump FILE: prints what the viewers would hold for a file, as one
// JSON object on standard output. Exit status 1 when the viewer would fail.
#include "json_writer.h"

#include "core/files/whole_file.h"
#include "core/spreadsheet/csv_reader.h"
#include "core/spreadsheet/number_text.h"
#include "core/spreadsheet/spreadsheet_messages.h"
#include "core/spreadsheet/workbook_reader.h"
#include "core/guide/usage_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

namespace {

// The process ends right after a dump: what it read is left to the system, which takes it
// back at once, instead of being handed back block by block (a tenth of the run on a big
// table). main() ends with std::_Exit for the same reason.
template<typename T>
const T &keptUntilExit(T value)
{
    return *new T(std::move(value));
}

// Gives "xlsx" for "a/T.XLSX", and an empty string for "a.b/table", whose last dot belongs to a
// directory.
std::string lowerExtension(const std::string &path)
{
    const auto dot = path.rfind('.');
    const auto slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    // std::tolower is undefined for most negative values, which a plain char can hold for bytes
    // from 0x80 up; hence the unsigned char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// Writes a whole JSON object, so it may be called only while nothing else has been written.
// Returns 1 for the caller to pass on as the exit status.
int printError(JsonWriter &json, std::string_view message)
{
    json.raw("{\"error\": ");
    json.string(message);
    json.raw("}\n");
    return 1;
}

// Rows are formatted on two threads, a batch each at a time, and written in order.
template<typename FormatRow>
void writeRows(JsonWriter &json, std::size_t begin, std::size_t end, const FormatRow &formatRow)
{
    // formatRow is called from both threads at once: it may only read what they share, and must
    // append only to the string it is given.
    constexpr std::size_t kBatchRows = 16384;
    std::string batches[2];
    auto format = [&](std::string &out, std::size_t from, std::size_t to) {
        out.clear();
        for (std::size_t r = from; r < to; ++r) {
            // Only the very first row goes without a comma. The test is against begin, not 0,
            // since CSV rows start at 1; in later batches r is above begin, so they join on to the
            // rows already written.
            out += r == begin ? "\n  " : ",\n  ";
            formatRow(out, r);
        }
    };
    for (std::size_t at = begin; at < end; at += 2 * kBatchRows) {
        // With 20,000 rows from 0, middle is 16384 and stop 20000, so the other thread gets 3616
        // rows. With 10,000 both are 10000: its range is empty, yet format still clears the batch.
        const std::size_t middle = std::min(end, at + kBatchRows), stop = std::min(end, at + 2 * kBatchRows);
        // A thread copies its arguments; std::ref makes it fill batches[1] itself.
        std::thread other(format, std::ref(batches[1]), middle, stop);
        format(batches[0], at, middle);
        other.join();
        json.write(batches[0]);
        json.write(batches[1]);
    }
}

// Rows are written in full while the grid is of a readable size; a grid whose cells reach
// far (up to 1,048,576 x 16,384) has each row end at its last stored text instead, and
// "columns" gives the width every row has.
constexpr std::uint64_t kPaddedPositions = 10'000'000;

// What to print of a workbook: its first sheet, the sheet of that name, or the names only.
struct SheetChoice
{
    bool namesOnly = false;
    // Null when no sheet was asked for by name; an empty name is still a request. Points into
    // argv.
    const char *name = nullptr;
};

int printWorkbookError(JsonWriter &json, const core::WorkbookResult &result)
{
    return printError(json, std::string(core::kExcelFailurePrefix) + result.error +
                                (result.cause.empty() ? "" : " (" + result.cause + ")"));
}

// Leaves the array and the object open, so the caller must close both, either at once or after
// adding the sheet's own members.
void writeSheetNames(JsonWriter &json, const std::vector<std::string> &names)
{
    json.raw("{\"sheets\": [");
    for (std::size_t i = 0; i < names.size(); ++i) {
        json.raw(i ? ", " : "");
        json.string(names[i]);
    }
}

int dumpWorkbook(JsonWriter &json, const std::string &path, SheetChoice choice)
{
    std::string read;
    if (std::string error = core::readWholeFile(path, read); !error.empty())
        return printWorkbookError(json, core::WorkbookResult{.error = error});
    const std::string &bytes = keptUntilExit(std::move(read));
    std::size_t index = 0;
    if (choice.namesOnly || choice.name) {
        const core::WorkbookResult names = core::readWorkbookSheetNames(bytes);
        if (!names.ok())
            return printWorkbookError(json, names);
        if (choice.namesOnly) {
            writeSheetNames(json, names.sheetNames);
            json.raw("]}\n");
            return 0;
        }
        const auto found = std::find(names.sheetNames.begin(), names.sheetNames.end(), choice.name);
        if (found == names.sheetNames.end())
            return printError(json, "No sheet named \"" + std::string(choice.name) + "\" in this workbook");
        index = std::size_t(found - names.sheetNames.begin());
    }
    const core::WorkbookResult &result = keptUntilExit(core::readWorkbookSheet(bytes, index));
    // Nothing has been written up to here, so a failure still prints a lone error object.
    if (!result.ok())
        return printWorkbookError(json, result);
    writeSheetNames(json, result.sheetNames);
    json.raw("], \"sheet\": ");
    json.string(result.sheetNames[result.sheetIndex]);
    const core::TextGrid &grid = result.sheet;
    // Multiplied in 64 bits: the largest grid has 17,179,869,184 positions, too many for 32. A
    // grid of 1,000,000 x 10 is just at the limit and still padded.
    const bool padded = std::uint64_t{grid.rowCount()} * grid.columnCount() <= kPaddedPositions;
    json.raw(", \"columns\": ");
    json.raw(core::integerText(std::int64_t(grid.columnCount())));
    json.raw(", \"rows\": [");
    writeRows(json, 0, grid.rowCount(), [&](std::string &out, std::size_t r) {
        out += '[';
        const std::size_t width = padded ? grid.columnCount() : grid.storedWidth(r);
        for (std::size_t c = 0; c < width; ++c) {
            if (c)
                out += ", ";
            appendJsonString(out, grid.cell(r, c));
        }
        out += ']';
    });
    json.raw(grid.rowCount() ? "\n]}\n" : "]}\n");
    return 0;
}

// Every field comes out as a JSON string, numbers included, so a reader meets one type. Serves the
// header row as well as the rows that two threads format.
void formatCsvRow(std::string &out, const core::CsvTable &table, std::size_t row)
{
    out += '[';
    for (std::size_t f = 0; f < table.fieldCount(row); ++f) {
        if (f)
            out += ", ";
        const core::CsvValue value = table.value(row, f);
        if (value.kind == core::CsvValueKind::Text) {
            appendJsonString(out, value.text);
        } else { // number texts need no escaping
            out += '"';
            table.appendTextForm(out, row, f);
            out += '"';
        }
    }
    out += ']';
}

int dumpCsv(JsonWriter &json, const std::string &path)
{
    const core::CsvResult &result = keptUntilExit(core::readCsvFile(path));
    if (!result.ok())
        return printError(json, result.errorMessage);
    const core::CsvTable &table = result.table;
    std::string headers;
    formatCsvRow(headers, table, 0);
    json.raw("{\"headers\": ");
    json.raw(headers);
    json.raw(", \"rows\": [");
    // Row 0 has gone out as the headers. A table with that row alone gives writeRows an empty
    // range.
    writeRows(json, 1, table.rowCount(), [&](std::string &out, std::size_t r) { formatCsvRow(out, table, r); });
    json.raw(table.rowCount() > 1 ? "\n]}\n" : "]}\n");
    return 0;
}

// Goes to stderr, so standard output holds no partial JSON, and returns 2 to keep misuse apart
// from the 1 of a failed dump.
int usageError(const char *problem, const char *what)
{
    std::fprintf(stderr, "pellory-dump: %s%s\n\n%s", problem, what, core::dumpUsageText().c_str());
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    const char *file = nullptr;
    SheetChoice sheet;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A lone "-" is too short to be an option and counts as a file name, as does whatever
        // follows "--", such as "-x.csv".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            if (file)
                return usageError("one FILE at a time", "");
            file = argv[i];
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(core::dumpUsageText().c_str(), stdout);
            return 0;
        } else if (arg == "--sheets") {
            sheet.namesOnly = true;
        } else if (arg == "--sheet" || arg.starts_with("--sheet=")) {
            if (arg == "--sheet" && i + 1 == argc)
                return usageError("--sheet needs a NAME", "");
            // The separate form takes the next argument whatever it looks like and steps i past
            // it; the joined form points behind the "=", so "--sheet=Data" gives "Data".
            sheet.name = arg == "--sheet" ? argv[++i] : argv[i] + std::strlen("--sheet=");
        } else if (arg == "-v" || arg == "--version") {
            std::printf("pellory-dump %s\n", PELLORY_VERSION);
            return 0;
        } else {
            return usageError("unknown option ", argv[i]);
        }
    }
    if (!file)
        return usageError("no FILE given", "");
    const std::string path = file;
    const std::string ext = lowerExtension(path);
    const bool workbook = ext == "xlsx" || ext == "xls";
    if ((sheet.namesOnly || sheet.name) && !workbook)
        return usageError("--sheet and --sheets are for workbooks (.xlsx)", "");
    if (sheet.namesOnly && sheet.name)
        return usageError("--sheet and --sheets go one at a time", "");
    int status = 0;
    {
        // The inner scope ends the writer first: its destructor moves the buffered text to stdout,
        // which the fflush below then pushes out. std::_Exit runs no destructors, so without this
        // scope the text still buffered would be lost.
        JsonWriter json(stdout);
        if (workbook)
            status = dumpWorkbook(json, path, sheet);
        else if (ext == "csv")
            status = dumpCsv(json, path);
        else
            status = printError(json, "Unsupported file type");
    }
    std::fflush(stdout);
    std::_Exit(status); // see keptUntilExit
}
