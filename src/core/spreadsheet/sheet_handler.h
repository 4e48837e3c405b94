// Streams a worksheet part into a grid of display texts. Cells are placed by
// their row entry's number and their own column letters; as the format allows,
// a row without a number follows the row before it (the first is row 1) and a
// cell without a reference the cell before it in its row (the first is column A).
// Positions beyond the format's limits fail the sheet.
// The grid runs from A1 to the last row and column holding a cell entry, up to
// 1,048,576 x 16,384; only entries with a text are stored, so its size costs
// nothing per empty position. Merged ranges keep only their top-left value.
#pragma once

#include "core/spreadsheet/cell_reference.h"
#include "core/spreadsheet/chunked_vector.h"
#include "core/spreadsheet/excel_value_text.h"
#include "core/spreadsheet/text_grid.h"
#include "core/spreadsheet/text_pool.h"
#include "core/spreadsheet/xml_handler.h"

#include <cstdint>
#include <string>
#include <vector>

namespace core {

class SheetHandler : public XmlHandler
{
public:
    // Bounds on what a sheet may make the reader hold or do.
    static constexpr std::uint64_t kMaxCells = 20'000'000;             // stored cells, up to each row's last entry
    static constexpr std::size_t kMaxTextBytes = std::size_t{1} << 30; // all display texts, shared ones as often as shown
    static constexpr std::size_t kMaxMerges = 1'000'000;
    static constexpr std::size_t kMaxCellTextBytes = std::size_t{64} << 20; // one value, formula or inline text

    struct Context
    {
        std::size_t sharedStringCount = 0; // pool ids 1..count are the shared strings
        std::vector<bool> dateStyles;
        DateSystem dateSystem = DateSystem::From1899;
        std::string partName;
    };

    // Ids of the texts a handler adds itself; a slice handler tags them so that they can be
    // told from shared-string ids when its cells are absorbed.
    enum class OwnIds { Plain, Tagged };

    SheetHandler(TextPool pool, Context context, OwnIds ownIds = OwnIds::Plain);

    // Takes over the cells and merged ranges of a handler that parsed a later part of the
    // same sheet's rows (with OwnIds::Tagged), as if this handler had parsed them.
    void absorb(const SheetHandler &slice);
    // Back to the state right after construction, keeping what it allocated for reuse.
    void reset();

    void startElement(std::string_view name, const char **attributes) override;
    void endElement(std::string_view name) override;
    void characters(std::string_view text) override;

    // The finished grid; call once, after a successful parse.
    [[nodiscard]] TextGrid takeGrid();

private:
    enum class CellType : std::uint8_t { Number, SharedString, InlineString, String, Boolean, Error, IsoDate, Other };

    struct Entry
    {
        std::uint32_t row;
        std::uint32_t column;
        std::uint32_t text;
    };

    void beginRow(const char **attributes);
    void beginCell(const char **attributes);
    void endCell();
    [[nodiscard]] std::uint32_t cellText();
    [[nodiscard]] std::uint32_t valueText();
    [[nodiscard]] std::uint32_t commitText(std::size_t sizeBefore);
    void store(std::uint32_t row, std::uint32_t column, std::uint32_t text);
    void addMerge(const char **attributes);
    void clearMergedCells(const std::vector<std::uint64_t> &rowStarts, std::vector<std::uint32_t> &cells);

    static constexpr std::uint32_t kOwnIdTag = 0x80000000u;

    TextPool m_pool;
    Context m_context;
    std::uint32_t m_ownIdTag;
    std::size_t m_initialTexts;
    std::size_t m_sharedBytes;             // the pool's bytes before the sheet's own texts
    std::uint64_t m_referencedBytes = 0;   // of the shared strings, once per cell showing one
    std::uint32_t m_trueText;
    std::uint32_t m_falseText;

    ChunkedVector<Entry> m_entries;
    std::vector<CellRange> m_merges;
    std::uint32_t m_maxRow = 0;
    std::uint32_t m_maxColumn = 0;
    std::vector<std::uint32_t> m_rowWidths; // last column with an entry, per row
    std::uint64_t m_storedCells = 0;        // sum of m_rowWidths

    bool m_inSheetData = false;
    std::uint32_t m_row = 0;        // 0 outside a row entry
    std::uint32_t m_lastRow = 0;    // the number of the row entry before, which one without a number follows
    std::uint32_t m_lastColumn = 0; // the column of the cell entry before in this row
    bool m_inCell = false;
    std::uint32_t m_column = 0;
    CellType m_type = CellType::Number;
    std::uint32_t m_style = 0;
    bool m_hasValue = false;
    bool m_hasFormula = false;
    bool m_hasInline = false;
    bool m_inInline = false;
    int m_phoneticDepth = 0;
    std::string m_value;
    std::string m_formula;
    std::string m_inline;
    std::string *m_capture = nullptr;
};

} // namespace core
