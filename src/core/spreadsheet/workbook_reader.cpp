/*
 * Turns the bytes of an XLSX file into sheet names and, if asked, one decoded sheet. The public
 * readers all end in decode(); those that take a path load the file through readFile() first.
 * decode() goes from the workbook part to its relationships, which locate the shared strings, the
 * styles and the sheet. That order matters: the sheet handler needs the text pool and the context
 * that the earlier parts fill. All parts draw on the budgets of one XlsxPackage, and a failure at
 * any step returns a fresh result without sheet names.
 */
#include "core/spreadsheet/workbook_reader.h"

#include "core/files/whole_file.h"
#include "core/spreadsheet/relationships_handler.h"
#include "core/spreadsheet/shared_strings_handler.h"
#include "core/spreadsheet/sheet_handler.h"
#include "core/spreadsheet/sheet_part_parser.h"
#include "core/spreadsheet/spreadsheet_messages.h"
#include "core/spreadsheet/styles_handler.h"
#include "core/spreadsheet/workbook_part_handler.h"
#include "core/spreadsheet/xlsx_package.h"
#include "core/spreadsheet/xml_part_parser.h"

#include <memory>
#include <optional>

namespace core {
namespace {

constexpr std::string_view kWorkbookPart = "xl/workbook.xml";
constexpr std::string_view kWorkbookRelationships = "xl/_rels/workbook.xml.rels";
constexpr std::string_view kDefaultSharedStrings = "xl/sharedStrings.xml";
constexpr std::string_view kDefaultStyles = "xl/styles.xml";
constexpr std::string_view kDefaultSheetFolder = "xl/worksheets/";

WorkbookResult failure(std::string_view error)
{
    WorkbookResult result;
    result.error = error;
    return result;
}

// A relationship target of the workbook part as a part name: relative to
// "xl/", or absolute from the package root; "." and ".." resolved.
std::string resolveTarget(std::string_view target)
{
    // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", "/xl/styles.xml" becomes
    // "xl/styles.xml", and "../custom/a.xml" becomes "custom/a.xml".
    std::string path = target.starts_with('/') ? std::string(target.substr(1)) : "xl/" + std::string(target);
    std::vector<std::string> segments;
    std::size_t start = 0;
    // With no slash left, slash is path.size(), so start ends one past it and the loop stops after
    // the last segment.
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string segment = path.substr(start, slash - start);
        if (segment == "..") {
            // A ".." with nothing before it is dropped, so a name cannot climb above the package
            // root.
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string resolved;
    for (const std::string &segment : segments)
        resolved += (resolved.empty() ? "" : "/") + segment;
    return resolved;
}

// Falls back to the usual part name when no relationship of this kind has a target. The caller
// still has to check that the part exists.
std::string partOfType(const RelationshipsHandler &relationships, std::string_view kind, std::string_view fallback)
{
    const std::string target = relationships.targetOfType(kind);
    return target.empty() ? std::string(fallback) : resolveTarget(target);
}

} // namespace

bool isEncryptedPackage(std::string_view bytes)
{
    // A compound file's directory entries are 128 bytes, in sectors after its 512-byte
    // header: a UTF-16 name, then the name's byte length (with its terminator) and the type.
    constexpr std::string_view kMagic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    constexpr std::string_view kName = "EncryptedPackage";
    constexpr std::size_t kEntryBytes = 128, kHeaderBytes = 512;
    if (!bytes.starts_with(kMagic))
        return false;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // Tries each 128-byte slot after the header instead of following the sector tables, so the
    // directory is found wherever it lies. A last slot that is cut short is not read.
    for (std::size_t at = kHeaderBytes; at + kEntryBytes <= bytes.size(); at += kEntryBytes) {
        // The length is little-endian in bytes 64 and 65: 16 letters and a terminator make 17
        // units, or 34 bytes. Type 2 is a stream.
        if (byte(at + 64) != 2 * (kName.size() + 1) || byte(at + 65) != 0 || byte(at + 66) != 2)
            continue;
        // The terminator is checked first, at bytes 32 and 33; then each letter must be followed
        // by a zero high byte.
        bool same = byte(at + 2 * kName.size()) == 0 && byte(at + 2 * kName.size() + 1) == 0;
        for (std::size_t i = 0; same && i < kName.size(); ++i)
            same = bytes[at + 2 * i] == kName[i] && byte(at + 2 * i + 1) == 0;
        if (same)
            return true;
    }
    return false;
}

namespace {

// Lists the sheets, then decodes the one at `sheetIndex`, if any.
WorkbookResult decode(std::string_view bytes, std::optional<std::size_t> sheetIndex, const WorkbookLimits &limits)
{
    // Borrows the bytes, and holds the budgets that every parse below spends from.
    const XlsxPackage package(bytes, limits.inflatedBytes, limits.elements);
    // A "mimetype" entry marks other ZIP-based formats such as OpenDocument, so such an archive is
    // refused even if it has a workbook part.
    if (!package.isOpen() || !package.contains(kWorkbookPart) || package.contains("mimetype")) {
        WorkbookResult result = failure(kExcelUnsupported);
        // An encrypted workbook is a compound file, not a ZIP archive, so this is asked only when
        // opening failed. The error text stays the same; only the cause differs.
        if (!package.isOpen() && isEncryptedPackage(bytes))
            result.cause = kPasswordProtectedCause;
        return result;
    }

    WorkbookPartHandler workbook;
    if (std::string error = parseXmlPart(package, kWorkbookPart, workbook); !error.empty())
        return failure(error);
    if (workbook.sheets().empty())
        return failure(kExcelNoSheets);
    WorkbookResult result;
    for (const SheetEntry &entry : workbook.sheets())
        result.sheetNames.push_back(entry.name);
    // Reading the names alone ends here, before the relationships or any other part is opened.
    if (!sheetIndex)
        return result;
    // The index counts from 0 and the message from 1: index 3 in a workbook of three sheets
    // reports "no sheet 4".
    if (*sheetIndex >= workbook.sheets().size())
        return failure("Invalid argument(s): the workbook has no sheet " + std::to_string(*sheetIndex + 1));

    RelationshipsHandler relationships;
    // The relationships part may be absent; the default part names then apply.
    if (package.contains(kWorkbookRelationships))
        if (std::string error = parseXmlPart(package, kWorkbookRelationships, relationships); !error.empty())
            return failure(error);

    // Filled with the shared strings first, then moved into the sheet handler; it must not be used
    // here after that move.
    TextPool pool;
    SheetHandler::Context context;
    context.dateSystem = workbook.dateSystem();
    const std::string sharedStringsPart = partOfType(relationships, "sharedStrings", kDefaultSharedStrings);
    // Shared strings and styles are optional: without the part, the context keeps its defaults. A
    // part that is there but cannot be parsed fails the whole decoding.
    if (package.contains(sharedStringsPart)) {
        SharedStringsHandler sharedStrings(pool);
        if (std::string error = parseXmlPart(package, sharedStringsPart, sharedStrings); !error.empty())
            return failure(error);
        context.sharedStringCount = sharedStrings.count();
    }
    const std::string stylesPart = partOfType(relationships, "styles", kDefaultStyles);
    if (package.contains(stylesPart)) {
        StylesHandler styles;
        if (std::string error = parseXmlPart(package, stylesPart, styles); !error.empty())
            return failure(error);
        context.dateStyles = styles.dateStyles();
    }

    // Without a relationship for it, a sheet is where writers put it: sheet<n>.xml.
    const std::string &relationshipId = workbook.sheets()[*sheetIndex].relationshipId;
    const std::string target = relationships.targetOf(relationshipId);
    // Index 2 without a target gives "xl/worksheets/sheet3.xml".
    context.partName = target.empty() ? std::string(kDefaultSheetFolder) + "sheet" + std::to_string(*sheetIndex + 1) + ".xml"
                                      : resolveTarget(target);
    // A target such as "/" or ".." is not empty itself but resolves to nothing.
    if (context.partName.empty())
        return failure("Damaged Excel file: missing part: the relationship \"" + relationshipId + "\" in " +
                       std::string(kWorkbookRelationships) + " points to no part (target \"" + target + "\")");
    const std::string sheetPart = context.partName;
    SheetHandler sheet(std::move(pool), context);
    if (std::string error = parseSheetPart(package, sheetPart, sheet, context); !error.empty())
        return failure(error);
    result.sheet = sheet.takeGrid();
    result.sheetIndex = *sheetIndex;
    // Asked after takeGrid(), so an error recorded while the grid is taken is reported too. The
    // names and grid in result are then dropped.
    if (sheet.failed())
        return failure(sheet.error());
    return result;
}

// Runs read on the file's bytes, which live only until this function returns. A file that cannot
// be read gives the reader's error without any decoding.
template<typename Read>
WorkbookResult readFile(const std::string &path, Read &&read)
{
    std::string bytes;
    if (std::string error = readWholeFile(path, bytes); !error.empty())
        return failure(error);
    return read(std::string_view(bytes));
}

} // namespace

WorkbookResult readWorkbook(std::string_view bytes, const WorkbookLimits &limits)
{
    return decode(bytes, 0, limits);
}

WorkbookResult readWorkbookSheet(std::string_view bytes, std::size_t index, const WorkbookLimits &limits)
{
    return decode(bytes, index, limits);
}

WorkbookResult readWorkbookSheetNames(std::string_view bytes, const WorkbookLimits &limits)
{
    return decode(bytes, std::nullopt, limits);
}

WorkbookResult readWorkbookFile(const std::string &path)
{
    return readFile(path, [](std::string_view bytes) { return readWorkbook(bytes); });
}

WorkbookResult readWorkbookSheetFile(const std::string &path, std::size_t index)
{
    return readFile(path, [index](std::string_view bytes) { return readWorkbookSheet(bytes, index); });
}

WorkbookResult readWorkbookSheetNamesFile(const std::string &path)
{
    return readFile(path, [](std::string_view bytes) { return readWorkbookSheetNames(bytes); });
}

} // namespace core
