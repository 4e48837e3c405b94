#include "core/spreadsheet/sheet_handler.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace core {
namespace {

std::uint32_t readIndex(std::string_view text, std::uint32_t fallback)
{
    std::uint32_t v = fallback;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    return res.ec == std::errc() && res.ptr == text.data() + text.size() ? v : fallback;
}

} // namespace

SheetHandler::SheetHandler(TextPool pool, Context context, OwnIds ownIds)
    : m_pool(std::move(pool)), m_context(std::move(context)), m_ownIdTag(ownIds == OwnIds::Tagged ? kOwnIdTag : 0)
{
    m_trueText = m_pool.add("true") | m_ownIdTag;
    m_falseText = m_pool.add("false") | m_ownIdTag;
    m_initialTexts = m_pool.count();
}

void SheetHandler::reset()
{
    m_pool.truncate(m_initialTexts);
    m_entries.clear();
    m_merges.clear();
    m_maxRow = m_maxColumn = 0;
    m_rowWidths.clear();
    m_storedCells = 0;
    m_inSheetData = m_inCell = false;
    m_row = 0;
    m_capture = nullptr;
    clearError();
}

void SheetHandler::absorb(const SheetHandler &slice)
{
    m_maxRow = std::max(m_maxRow, slice.m_maxRow);
    m_maxColumn = std::max(m_maxColumn, slice.m_maxColumn);
    for (std::size_t i = 0; i < slice.m_entries.size() && !failed(); ++i) {
        const Entry &e = slice.m_entries[i];
        std::uint32_t text = e.text;
        if (text == slice.m_trueText)
            text = m_trueText;
        else if (text == slice.m_falseText)
            text = m_falseText;
        else if (text & kOwnIdTag)
            text = m_pool.add(slice.m_pool.view(text & ~kOwnIdTag)) | m_ownIdTag;
        store(e.row, e.column, text);
    }
    m_merges.insert(m_merges.end(), slice.m_merges.begin(), slice.m_merges.end());
    if (m_merges.size() > kMaxMerges)
        fail("Damaged Excel file: more than 1000000 merged ranges in " + m_context.partName);
}

void SheetHandler::startElement(std::string_view name, const char **attributes)
{
    if (name == "c") {
        beginCell(attributes);
    } else if (!m_inCell) {
        if (name == "row" && m_inSheetData)
            beginRow(attributes);
        else if (name == "sheetData")
            m_inSheetData = true;
        else if (name == "mergeCell")
            addMerge(attributes);
    } else if (name == "v") {
        m_hasValue = true;
        m_value.clear();
        m_capture = &m_value;
    } else if (name == "f") {
        m_hasFormula = true;
        m_formula.clear();
        m_capture = &m_formula;
    } else if (name == "is") {
        m_inInline = true;
        m_hasInline = true;
    } else if (name == "t") {
        if (m_inInline && m_phoneticDepth == 0)
            m_capture = &m_inline;
    } else if (name == "rPh") {
        ++m_phoneticDepth;
    }
}

void SheetHandler::endElement(std::string_view name)
{
    if (name == "c") {
        endCell();
    } else if (name == "v" || name == "f" || name == "t") {
        m_capture = nullptr;
    } else if (name == "is") {
        m_inInline = false;
    } else if (name == "rPh") {
        --m_phoneticDepth;
    } else if (name == "row") {
        m_row = 0;
    } else if (name == "sheetData") {
        m_inSheetData = false;
    }
}

void SheetHandler::beginRow(const char **attributes)
{
    m_row = 0;
    if (!hasAttribute(attributes, "r"))
        return;
    const std::string_view text = attribute(attributes, "r");
    const auto row = parseRowNumber(text);
    if (!row)
        return fail("Damaged Excel file: invalid row number \"" + std::string(text) + "\" in " + m_context.partName);
    m_row = *row;
}

void SheetHandler::beginCell(const char **attributes)
{
    m_inCell = m_inSheetData && m_row != 0;
    m_column = 0;
    m_type = CellType::Number;
    m_style = 0;
    m_hasValue = m_hasFormula = m_hasInline = m_inInline = false;
    m_phoneticDepth = 0;
    m_inline.clear();
    if (!m_inCell)
        return;
    for (const char **a = attributes; *a; a += 2) {
        const std::string_view key = localName(a[0]);
        const std::string_view value = a[1];
        if (key == "r") {
            const auto position = parseCellReference(value);
            if (!position)
                return fail("Damaged Excel file: invalid cell reference \"" + std::string(value) + "\" in " +
                            m_context.partName);
            m_column = position->column;
        } else if (key == "t") {
            if (value == "s") m_type = CellType::SharedString;
            else if (value == "str") m_type = CellType::String;
            else if (value == "inlineStr") m_type = CellType::InlineString;
            else if (value == "b") m_type = CellType::Boolean;
            else if (value == "e") m_type = CellType::Error;
            else if (value == "d") m_type = CellType::IsoDate;
            else if (value != "n") m_type = CellType::Other;
        } else if (key == "s") {
            m_style = readIndex(value, 0);
        }
    }
    if (m_column == 0)
        m_inCell = false; // a cell entry without a reference is skipped
}

void SheetHandler::endCell()
{
    m_capture = nullptr;
    if (!m_inCell)
        return;
    m_inCell = false;
    // Every entry extends the rectangle; only entries with a text are stored, so a
    // sheet whose formatted empty cells reach far costs nothing per position.
    m_maxRow = std::max(m_maxRow, m_row);
    m_maxColumn = std::max(m_maxColumn, m_column);
    const std::uint32_t text = cellText();
    if (text != 0)
        store(m_row, m_column, text);
}

void SheetHandler::store(std::uint32_t row, std::uint32_t column, std::uint32_t text)
{
    if (m_entries.size() >= kMaxCells)
        return fail("Sheet too large: more than 20000000 cells");
    if (m_rowWidths.size() < row)
        m_rowWidths.resize(std::max<std::size_t>(row, m_rowWidths.size() * 2), 0);
    std::uint32_t &width = m_rowWidths[row - 1];
    if (column > width) {
        m_storedCells += column - width;
        width = column;
        if (m_storedCells > kMaxCells)
            return fail("Sheet too large: its rows span more than 20000000 cells");
    }
    m_entries.push_back(Entry{row, column, text});
    if (m_pool.byteCount() > kMaxTextBytes)
        fail("Sheet too large: its texts exceed 1 GiB");
}

std::uint32_t SheetHandler::commitText(std::size_t sizeBefore)
{
    return m_pool.byteCount() == sizeBefore ? 0 : m_pool.commit() | m_ownIdTag;
}

std::uint32_t SheetHandler::cellText()
{
    const std::size_t before = m_pool.byteCount();
    if (m_type == CellType::InlineString && m_hasInline) {
        appendUnescapedText(m_pool.open(), m_inline);
        return commitText(before);
    }
    // An empty value element is no cached result, except for a string formula,
    // whose cached result is the empty text.
    const bool cached = m_hasValue && (!m_value.empty() || !m_hasFormula || m_type == CellType::String);
    if (cached)
        return valueText();
    if (m_hasFormula) {
        // Only a formula without a cached result shows its own text.
        const std::string_view formula = m_formula;
        m_pool.open() += formula.substr(formula.starts_with('=') ? 1 : 0);
        return commitText(before);
    }
    return 0;
}

std::uint32_t SheetHandler::valueText()
{
    const std::size_t before = m_pool.byteCount();
    std::string &out = m_pool.open();
    switch (m_type) {
    case CellType::SharedString: {
        const std::uint32_t index = readIndex(m_value, 0xFFFFFFFFu);
        return index < m_context.sharedStringCount ? index + 1 : 0;
    }
    case CellType::Boolean:
        if (m_value == "1" || m_value == "true")
            return m_trueText;
        if (m_value == "0" || m_value == "false")
            return m_falseText;
        out += m_value;
        break;
    case CellType::String:
    case CellType::InlineString:
        appendUnescapedText(out, m_value);
        break;
    case CellType::IsoDate:
        appendIsoDateCellText(out, m_value);
        break;
    case CellType::Number:
        if (m_style < m_context.dateStyles.size() && m_context.dateStyles[m_style])
            appendStoredDateText(out, m_value, m_context.dateSystem);
        else
            appendStoredNumberText(out, m_value);
        break;
    case CellType::Error:
    case CellType::Other:
        out += m_value;
        break;
    }
    return commitText(before);
}

void SheetHandler::addMerge(const char **attributes)
{
    if (m_merges.size() >= kMaxMerges)
        return fail("Damaged Excel file: more than 1000000 merged ranges in " + m_context.partName);
    if (const auto range = parseCellRange(attribute(attributes, "ref")))
        m_merges.push_back(*range);
}

bool SheetHandler::clearMergedCells(const std::vector<std::uint64_t> &rowStarts, std::vector<std::uint32_t> &cells)
{
    // Sweep the rows once; only rows with stored cells are touched, and each row clears
    // the union of the ranges over it, so a range costs what the stored cells inside it cost.
    auto key = [](const CellRange &r) { return std::tuple(r.first.row, r.first.column, r.last.row, r.last.column); };
    std::sort(m_merges.begin(), m_merges.end(), [&](const CellRange &a, const CellRange &b) { return key(a) < key(b); });
    m_merges.erase(std::unique(m_merges.begin(), m_merges.end(),
                               [&](const CellRange &a, const CellRange &b) { return key(a) == key(b); }),
                   m_merges.end());
    const std::size_t rowCount = rowStarts.size() - 1;
    std::vector<const CellRange *> active;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> kept; // top-left cells of ranges starting here
    std::size_t next = 0;
    std::uint64_t visits = 0;
    for (std::size_t row = 1; row <= rowCount && (next < m_merges.size() || !active.empty()); ++row) {
        while (next < m_merges.size() && m_merges[next].first.row <= row)
            active.push_back(&m_merges[next++]);
        const std::uint64_t begin = rowStarts[row - 1], end = rowStarts[row];
        if (begin == end)
            continue;
        std::erase_if(active, [row](const CellRange *r) { return r->last.row < row; });
        spans.clear();
        kept.clear();
        for (const CellRange *range : active) {
            if (++visits > kMaxMergedRowVisits) {
                fail("Sheet too large: its merged ranges cover more than 50000000 rows in all");
                return false;
            }
            const std::uint64_t from = begin + range->first.column - 1;
            const std::uint64_t to = std::min<std::uint64_t>(begin + range->last.column, end);
            if (from >= to)
                continue;
            spans.emplace_back(from, to);
            if (range->first.row == row)
                kept.emplace_back(from, cells[from]);
        }
        std::sort(spans.begin(), spans.end());
        std::uint64_t clearedTo = 0;
        for (const auto &[from, to] : spans) {
            for (std::uint64_t at = std::max(from, clearedTo); at < to; ++at)
                cells[at] = 0;
            clearedTo = std::max(clearedTo, to);
        }
        for (const auto &[at, text] : kept)
            cells[at] = text;
    }
    return true;
}

TextGrid SheetHandler::takeGrid()
{
    std::vector<std::uint64_t> rowStarts(m_maxRow + std::size_t{1}, 0);
    for (std::size_t r = 0; r < m_maxRow; ++r)
        rowStarts[r + 1] = rowStarts[r] + (r < m_rowWidths.size() ? m_rowWidths[r] : 0);
    std::vector<std::uint32_t> cells(rowStarts.back(), 0);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries[i];
        cells[rowStarts[e.row - 1] + e.column - 1] = e.text;
    }
    m_entries = {};
    if (!clearMergedCells(rowStarts, cells))
        return {};
    return TextGrid(std::move(m_pool), std::move(rowStarts), std::move(cells), m_maxColumn);
}

} // namespace core
