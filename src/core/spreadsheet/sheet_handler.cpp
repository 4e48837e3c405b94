/*
 * Turns the parse events of a worksheet part into a TextGrid of pool text ids, in which 0 is a
 * cell without text. Start events set the current row and cell and point m_capture at the buffer
 * that characters() fills; the end of a cell picks its text, puts it in the pool and stores an
 * entry. Handlers with tagged ids read slices of the rows, and absorb() folds each into one
 * handler. takeGrid() comes last: it lays the entries out by row, clears cells hidden by merges
 * and moves the pool away.
 */
#include "core/spreadsheet/sheet_handler.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace core {
namespace {

// The number must use up the whole text: "12" gives 12, while "12x", an empty text or a value
// beyond 32 bits gives the fallback.
std::uint32_t readIndex(std::string_view text, std::uint32_t fallback)
{
    std::uint32_t v = fallback;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    return res.ec == std::errc() && res.ptr == text.data() + text.size() ? v : fallback;
}

std::string tooManyMerges(const std::string &partName)
{
    return "Sheet too large: " + partName + " has more than 1000000 merged ranges, more than this viewer reads; "
           "the file itself may be fine";
}

} // namespace

SheetHandler::SheetHandler(TextPool pool, Context context, OwnIds ownIds)
    : m_pool(std::move(pool)), m_context(std::move(context)), m_ownIdTag(ownIds == OwnIds::Tagged ? kOwnIdTag : 0),
      m_sharedBytes(m_pool.byteCount())
{
    // Added once and reused, so boolean cells add no text of their own. m_initialTexts then marks
    // the point reset() truncates the pool to, which keeps both ids valid for the next use.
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
    m_referencedBytes = 0;
    m_inSheetData = m_inCell = false;
    m_row = m_lastRow = m_lastColumn = 0;
    m_capture = nullptr;
    clearError();
}

void SheetHandler::absorb(const SheetHandler &slice)
{
    m_maxRow = std::max(m_maxRow, slice.m_maxRow);
    m_maxColumn = std::max(m_maxColumn, slice.m_maxColumn);
    for (std::size_t i = 0; i < slice.m_entries.size() && !failed(); ++i) {
        const Entry &e = slice.m_entries[i];
        // In a tagged slice, true and false map to this handler's own ids, other tagged ids have
        // their text copied from the slice's pool, and untagged ids are shared strings that mean
        // the same here. The first two tests must precede the tag test, since those ids are tagged
        // as well and would be copied for every cell.
        std::uint32_t text = e.text;
        if (text == slice.m_trueText)
            text = m_trueText;
        else if (text == slice.m_falseText)
            text = m_falseText;
        else if (text & kOwnIdTag)
            text = m_pool.add(slice.m_pool.view(text & ~kOwnIdTag)) | m_ownIdTag;
        // Going through store() again applies the limits to the sum of all slices, not just to
        // each one.
        store(e.row, e.column, text);
    }
    m_merges.insert(m_merges.end(), slice.m_merges.begin(), slice.m_merges.end());
    if (m_merges.size() > kMaxMerges)
        fail(tooManyMerges(m_context.partName));
}

void SheetHandler::characters(std::string_view text)
{
    if (!m_capture)
        return;
    // Checked before the copy: a part may inflate to gigabytes of one text.
    if (m_capture->size() + text.size() > kMaxCellTextBytes)
        return fail("Cell too large: a cell in " + m_context.partName +
                    " holds more than 64 MiB of text, more than this viewer reads; the file itself may be fine");
    m_capture->append(text);
}

void SheetHandler::startElement(std::string_view name, const char **attributes)
{
    // Tested first because it sets m_inCell, which decides how the other names are read: outside a
    // cell v, f and t do nothing, and inside one row and mergeCell do nothing.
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
        // Unlike v and f, this does not clear its buffer; beginCell() does, so the t elements of
        // several runs join into one text.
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
        // 0 means no current row, and beginCell() then ignores cells until the next row starts.
        m_row = 0;
    } else if (name == "sheetData") {
        m_inSheetData = false;
    }
}

void SheetHandler::beginRow(const char **attributes)
{
    m_row = 0;
    m_lastColumn = 0;
    if (!hasAttribute(attributes, "r")) {
        // A row without a number follows the one before it, which a slice of the rows cannot
        // know: that sends the part to be read again in one pass.
        if (m_ownIdTag != 0)
            return fail("A row without a number in a slice of " + m_context.partName);
        if (m_lastRow >= kMaxSheetRow)
            return fail("Damaged Excel file: more than " + std::to_string(kMaxSheetRow) + " rows in " + m_context.partName);
        // m_lastRow outlives the end of a row, so an unnumbered row after row 7 becomes row 8.
        m_row = m_lastRow = m_lastRow + 1;
        return;
    }
    const std::string_view text = attribute(attributes, "r");
    const auto row = parseRowNumber(text);
    if (!row)
        return fail("Damaged Excel file: invalid row number \"" + std::string(text) + "\" in " + m_context.partName);
    // Row numbers need not rise, as takeGrid() places entries by position and not by order of
    // arrival.
    m_row = m_lastRow = *row;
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
    // Names and values alternate, and a null name ends the list.
    for (const char **a = attributes; *a; a += 2) {
        const std::string_view key = localName(a[0]);
        const std::string_view value = a[1];
        if (key == "r") {
            const auto position = parseCellReference(value);
            if (!position)
                return fail("Damaged Excel file: invalid cell reference \"" + std::string(value) + "\" in " +
                            m_context.partName);
            // Only the column is taken. The row comes from the row element, so a cell marked C9
            // inside row 5 is stored at row 5, column 3.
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
    // A cell without a reference follows the one before it in its row.
    if (m_column == 0) {
        if (m_lastColumn >= kMaxSheetColumn)
            return fail("Damaged Excel file: a row of more than " + std::to_string(kMaxSheetColumn) + " cells in " +
                        m_context.partName);
        // After a cell in column 4 this gives 5, and at the start of a row, where m_lastColumn is
        // 0, it gives 1.
        m_column = m_lastColumn + 1;
    }
    m_lastColumn = m_column;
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
        return fail("Sheet too large: more than 20000000 cells, more than this viewer reads; the file itself may be fine");
    // Growing to at least double the size spares a resize for each new row. The vector may
    // therefore run past the last row, and takeGrid() reads it only up to m_maxRow.
    if (m_rowWidths.size() < row)
        m_rowWidths.resize(std::max<std::size_t>(row, m_rowWidths.size() * 2), 0);
    std::uint32_t &width = m_rowWidths[row - 1];
    if (column > width) {
        // Counts grid positions, not entries, since a row is laid out up to its last text: a
        // single text in column 1000 counts 1000, and another in column 1002 adds 2 more.
        m_storedCells += column - width;
        width = column;
        if (m_storedCells > kMaxCells)
            return fail("Sheet too large: its rows span more than 20000000 cells, more than this viewer reads; the file itself "
                        "may be fine");
    }
    m_entries.push_back(Entry{row, column, text});
    // A shared string counts for every cell that shows it: a short file can repeat one long
    // text in a million cells, and each is measured and drawn. Slices leave this to the
    // handler they are absorbed into, which holds the shared strings.
    if (m_ownIdTag == 0 && text <= m_context.sharedStringCount)
        m_referencedBytes += m_pool.view(text).size();
    // The pool's growth since construction covers the texts this handler added, and
    // m_referencedBytes the shared ones shown by cells. The size of the shared table itself is
    // subtracted.
    if (m_pool.byteCount() - m_sharedBytes + m_referencedBytes > kMaxTextBytes)
        fail("Sheet too large: its texts exceed 1 GiB, more than this viewer reads; the file itself may be fine");
}

std::uint32_t SheetHandler::commitText(std::size_t sizeBefore)
{
    // An unchanged size means the cell wrote nothing, so nothing is committed and the id is 0.
    // Callers must take the size before they write to the open text.
    return m_pool.byteCount() == sizeBefore ? 0 : m_pool.commit() | m_ownIdTag;
}

std::uint32_t SheetHandler::cellText()
{
    const std::size_t before = m_pool.byteCount();
    // An inline string cell without an is element falls through and can still show its v value.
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
    // This is the pool's open text. The cases that return an existing id or 0 directly have
    // written nothing to it, so they need no commit.
    std::string &out = m_pool.open();
    switch (m_type) {
    case CellType::SharedString: {
        const std::uint32_t index = readIndex(m_value, 0xFFFFFFFFu);
        // Indexes count from 0 and pool ids from 1, so index 4 becomes id 5, untagged even in a
        // slice. An unreadable index turns into the largest value and, like one beyond the table,
        // yields 0.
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
        // A style index beyond the table is treated as a plain number format.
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
        return fail(tooManyMerges(m_context.partName));
    // A range that does not parse is skipped and reading goes on, whereas a bad cell reference
    // fails the sheet.
    if (const auto range = parseCellRange(attribute(attributes, "ref")))
        m_merges.push_back(*range);
}

// Sets covered cells to 0 unless they are the top left of a merged range. rowStarts has one entry
// more than there are rows, so the cells of row n lie between entries n - 1 and n.
void SheetHandler::clearMergedCells(const std::vector<std::uint64_t> &rowStarts, std::vector<std::uint32_t> &cells)
{
    // One sweep down the rows with the columns covered by the ranges over the current row
    // in a Fenwick tree (coverage counts as differences): adding or dropping a range and
    // asking about one cell cost a logarithm, so the clearing costs what the merged ranges
    // and the stored cells cost, never the positions the ranges span.
    if (m_merges.empty())
        return;
    std::vector<const CellRange *> byFirst, byLast;
    byFirst.reserve(m_merges.size());
    for (const CellRange &r : m_merges)
        byFirst.push_back(&r);
    byLast = byFirst;
    std::sort(byFirst.begin(), byFirst.end(), [](const CellRange *a, const CellRange *b) { return a->first.row < b->first.row; });
    std::sort(byLast.begin(), byLast.end(), [](const CellRange *a, const CellRange *b) { return a->last.row < b->last.row; });
    std::vector<std::uint64_t> topLefts;
    topLefts.reserve(m_merges.size());
    // Row in the upper half and column in the lower make one sortable key, so B3 becomes 3 * 2^32
    // + 2.
    for (const CellRange &r : m_merges)
        topLefts.push_back((std::uint64_t{r.first.row} << 32) | r.first.column);
    std::sort(topLefts.begin(), topLefts.end());

    // The tree counts from 1, and its last index is kMaxSheetColumn + 1, where apply() closes a
    // range that reaches the last column.
    std::vector<std::int32_t> tree(kMaxSheetColumn + 2, 0);
    const auto add = [&](std::uint32_t column, std::int32_t delta) {
        // i & (~i + 1) is the lowest set bit of i. Starting from 6, add() visits 6, 8, 16 and so
        // on, while covered() sums 6 and 4 and stops at 0.
        for (std::size_t i = column; i < tree.size(); i += i & (~i + 1))
            tree[i] += delta;
    };
    const auto covered = [&](std::uint32_t column) {
        std::int64_t sum = 0;
        for (std::size_t i = column; i > 0; i -= i & (~i + 1))
            sum += tree[i];
        return sum > 0;
    };
    const auto apply = [&](const CellRange *r, std::int32_t sign) {
        // The sum up to a column is the number of active ranges over it. A range from B to D adds
        // 1 at 2 and removes it at 5, so columns 2 to 4 are covered.
        add(r->first.column, sign);
        add(r->last.column + 1, -sign);
    };

    const std::size_t rowCount = rowStarts.size() - 1;
    std::size_t nextFirst = 0, nextLast = 0, active = 0;
    // Ends early once the last range has been dropped, because no later row can be covered.
    for (std::size_t row = 1; row <= rowCount && nextLast < byLast.size(); ++row) {
        for (; nextFirst < byFirst.size() && byFirst[nextFirst]->first.row <= row; ++nextFirst, ++active)
            apply(byFirst[nextFirst], 1);
        // A range over rows 2 to 4 is added at row 2 and dropped at row 5, so it still covers its
        // last row.
        for (; nextLast < byLast.size() && byLast[nextLast]->last.row < row; ++nextLast, --active)
            apply(byLast[nextLast], -1);
        if (active == 0)
            continue;
        const std::uint64_t begin = rowStarts[row - 1], end = rowStarts[row];
        for (std::uint64_t at = begin; at < end; ++at) {
            if (cells[at] == 0)
                continue;
            const auto column = static_cast<std::uint32_t>(at - begin + 1);
            if (covered(column) &&
                !std::binary_search(topLefts.begin(), topLefts.end(), (std::uint64_t{row} << 32) | column))
                cells[at] = 0;
        }
    }
}

TextGrid SheetHandler::takeGrid()
{
    std::vector<std::uint64_t> rowStarts(m_maxRow + std::size_t{1}, 0);
    // Row widths 3, 0 and 2 give the starts 0, 3, 3 and 5. A row beyond m_rowWidths holds no text
    // and gets width 0.
    for (std::size_t r = 0; r < m_maxRow; ++r)
        rowStarts[r + 1] = rowStarts[r] + (r < m_rowWidths.size() ? m_rowWidths[r] : 0);
    std::vector<std::uint32_t> cells(rowStarts.back(), 0);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries[i];
        // With those starts, row 3, column 2 lands at 3 + 2 - 1 = 4, the last of five cells. The
        // index stays in range because store() widened the row beforehand. If two entries share a
        // position, the one stored later wins.
        cells[rowStarts[e.row - 1] + e.column - 1] = e.text;
    }
    m_entries = {};
    // Needs the finished layout, since it finds a cell's column from its distance to the start of
    // its row.
    clearMergedCells(rowStarts, cells);
    return TextGrid(std::move(m_pool), std::move(rowStarts), std::move(cells), m_maxColumn);
}

} // namespace core
