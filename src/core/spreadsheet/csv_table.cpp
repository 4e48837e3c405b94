/*
 * Stores parsed fields as compact records and finds them again by row and field number. The add
 * calls build the open row, with empty fields only counted in m_pendingEmpty until a later value
 * or endRow shows how to store them; endRow must close each row. Reading reverses this: the blank
 * bits lead to the row's place in m_rowStarts, where two neighbouring entries bound its records.
 */
#include "core/spreadsheet/csv_table.h"

#include "core/spreadsheet/number_text.h"

#include <algorithm>
#include <cstring>

namespace core {

CsvValue CsvTable::value(std::size_t row, std::size_t field) const
{
    if (isBlank(row))
        return {};
    const std::size_t stored = storedIndex(row);
    const std::uint64_t end = m_rowStarts[stored + 1];
    if (end & kEmptyRowFlag)
        return {};
    // The start may carry the flag and count of an all-empty row before it, hence the mask. For
    // a,b,,, the records are a, b and a run of three, so fields 2 to 4 land at or after the run
    // and read as empty. field must be below fieldCount(row), or a later row's record could be
    // read.
    const std::uint64_t at = (m_rowStarts[stored] & kOffsetMask) + field;
    if (at >= end - 1 && m_cells[end - 1].lengthOrTag == kEmptyRunTag)
        return {};
    const Cell &cell = m_cells[at];
    const std::uint64_t payload = (std::uint64_t{cell.high} << 32) | cell.low;
    CsvValue v;
    if (cell.lengthOrTag == kIntegerTag) {
        v.kind = CsvValueKind::Integer;
        v.integer = static_cast<std::int64_t>(payload);
    } else if (cell.lengthOrTag == kDoubleTag) {
        v.kind = CsvValueKind::Double;
        std::memcpy(&v.number, &payload, sizeof v.number);
    } else {
        v.text = m_texts.view(TextRef{payload, cell.lengthOrTag});
    }
    return v;
}

void CsvTable::appendTextForm(std::string &out, std::size_t row, std::size_t field) const
{
    const CsvValue v = value(row, field);
    switch (v.kind) {
    case CsvValueKind::Text:
        out += v.text;
        break;
    case CsvValueKind::Integer:
        appendIntegerText(out, v.integer);
        break;
    case CsvValueKind::Double:
        appendDoubleText(out, v.number);
        break;
    }
}

std::string CsvTable::textForm(std::size_t row, std::size_t field) const
{
    std::string out;
    appendTextForm(out, row, field);
    return out;
}

std::vector<std::string> CsvTable::rowTextForms(std::size_t row) const
{
    std::vector<std::string> texts;
    texts.reserve(fieldCount(row));
    for (std::size_t f = 0; f < fieldCount(row); ++f)
        texts.push_back(textForm(row, f));
    return texts;
}

void CsvTable::push(const Cell &cell)
{
    // Empty fields before this one each need their record, for the field's position.
    for (; m_pendingEmpty > 0; --m_pendingEmpty)
        m_cells.push_back(makeCell(0, 0));
    m_cells.push_back(cell);
    ++m_fieldCount;
}

void CsvTable::addText(TextRef ref)
{
    push(makeCell(ref.location, ref.length));
}

void CsvTable::addInteger(std::int64_t value)
{
    push(makeCell(static_cast<std::uint64_t>(value), kIntegerTag));
}

void CsvTable::addDouble(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    push(makeCell(bits, kDoubleTag));
}

void CsvTable::addRow(bool blank)
{
    // Every 64 rows a new word starts with the blank count so far, so storedIndex counts bits in
    // one word only. Row 70 is bit 6 of word 1.
    if ((m_rowCount & 63) == 0) {
        m_blankBits.push_back(0);
        m_blanksBefore.push_back(m_blankCount);
    }
    if (blank) {
        m_blankBits[m_rowCount >> 6] |= std::uint64_t{1} << (m_rowCount & 63);
        ++m_blankCount;
    }
    ++m_rowCount;
}

void CsvTable::endRow()
{
    // Nothing was pushed since the last row closed when the record count still equals the last
    // offset.
    const bool noRecord = m_cells.size() == (m_rowStarts[m_rowStarts.size() - 1] & kOffsetMask);
    m_fieldCount += m_pendingEmpty;
    if (noRecord && m_pendingEmpty == 1) {
        m_pendingEmpty = 0;
        addRow(true);
        return;
    }
    // Three empty fields store the count 3 from bit 40 up and the offset below it, which also
    // starts the next row since no record was added. Both must fit their bits.
    if (noRecord && m_pendingEmpty <= kMaxEmptyRowFields && m_cells.size() <= kOffsetMask) {
        m_rowStarts.push_back(kEmptyRowFlag | (m_pendingEmpty << kEmptyCountShift) | m_cells.size());
        m_pendingEmpty = 0;
        addRow(false);
        return;
    }
    // A run's count fits in 32 bits; empty fields beyond that get records of their own.
    for (; m_pendingEmpty > 0xFFFFFFFFu; --m_pendingEmpty)
        m_cells.push_back(makeCell(0, 0));
    if (m_pendingEmpty == 1)
        m_cells.push_back(makeCell(0, 0));
    else if (m_pendingEmpty > 1)
        m_cells.push_back(makeCell(m_pendingEmpty, kEmptyRunTag));
    m_pendingEmpty = 0;
    m_rowStarts.push_back(m_cells.size());
    addRow(false);
}

} // namespace core
