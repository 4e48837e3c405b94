// pellory-dump FILE: prints what the viewers would hold for a file, as one
// JSON object on standard output. Exit status 1 when the viewer would fail.
#include "json_writer.h"

#include "core/spreadsheet/csv_reader.h"
#include "core/spreadsheet/number_text.h"
#include "core/spreadsheet/spreadsheet_messages.h"
#include "core/spreadsheet/workbook_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

std::string lowerExtension(const std::string &path)
{
    const auto dot = path.rfind('.');
    const auto slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

int printError(JsonWriter &json, std::string_view message)
{
    json.raw("{\"error\": ");
    json.string(message);
    json.raw("}\n");
    return 1;
}

// Rows are written in full while the grid is of a readable size; a grid whose cells reach
// far (up to 1,048,576 x 16,384) has each row end at its last stored text instead, and
// "columns" gives the width every row has.
constexpr std::uint64_t kPaddedPositions = 10'000'000;

int dumpWorkbook(JsonWriter &json, const std::string &path)
{
    const core::WorkbookResult result = core::readWorkbookFile(path);
    if (!result.ok())
        return printError(json, std::string(core::kExcelFailurePrefix) + result.error);
    json.raw("{\"sheets\": [");
    for (std::size_t i = 0; i < result.sheetNames.size(); ++i) {
        json.raw(i ? ", " : "");
        json.string(result.sheetNames[i]);
    }
    const core::TextGrid &grid = result.firstSheet;
    const bool padded = std::uint64_t{grid.rowCount()} * grid.columnCount() <= kPaddedPositions;
    json.raw("], \"columns\": ");
    json.raw(core::integerText(std::int64_t(grid.columnCount())));
    json.raw(", \"rows\": [");
    for (std::size_t r = 0; r < grid.rowCount(); ++r) {
        json.raw(r ? ",\n  [" : "\n  [");
        const std::size_t width = padded ? grid.columnCount() : grid.storedWidth(r);
        for (std::size_t c = 0; c < width; ++c) {
            json.raw(c ? ", " : "");
            json.string(grid.cell(r, c));
        }
        json.raw("]");
    }
    json.raw(grid.rowCount() ? "\n]}\n" : "]}\n");
    return 0;
}

void writeCsvRow(JsonWriter &json, const core::CsvTable &table, std::size_t row)
{
    json.raw("[");
    for (std::size_t f = 0; f < table.fieldCount(row); ++f) {
        json.raw(f ? ", " : "");
        const core::CsvValue value = table.value(row, f);
        if (value.kind == core::CsvValueKind::Text)
            json.string(value.text);
        else // number texts need no escaping
            json.plainString([&](std::string &out) { table.appendTextForm(out, row, f); });
    }
    json.raw("]");
}

int dumpCsv(JsonWriter &json, const std::string &path)
{
    const core::CsvResult result = core::readCsvFile(path);
    if (!result.ok())
        return printError(json, result.errorMessage);
    json.raw("{\"headers\": ");
    writeCsvRow(json, result.table, 0);
    json.raw(", \"rows\": [");
    for (std::size_t r = 1; r < result.table.rowCount(); ++r) {
        json.raw(r > 1 ? ",\n  " : "\n  ");
        writeCsvRow(json, result.table, r);
    }
    json.raw(result.table.rowCount() > 1 ? "\n]}\n" : "]}\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pellory-dump FILE\n");
        return 2;
    }
    const std::string path = argv[1];
    const std::string ext = lowerExtension(path);
    JsonWriter json(stdout);
    if (ext == "xlsx" || ext == "xls")
        return dumpWorkbook(json, path);
    if (ext == "csv")
        return dumpCsv(json, path);
    return printError(json, "Unsupported file type");
}
