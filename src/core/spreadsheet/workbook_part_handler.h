// Reads the workbook part: its sheets in order and its date system.
#pragma once

#include "core/spreadsheet/excel_value_text.h"
#include "core/spreadsheet/xml_handler.h"

#include <string>
#include <vector>

namespace core {

struct SheetEntry
{
    std::string name;
    // Matched by local name, so it comes from "r:id" but not from "sheetId". Empty when the
    // attribute is absent.
    std::string relationshipId;
};

class WorkbookPartHandler : public XmlHandler
{
public:
    void startElement(std::string_view name, const char **attributes) override;
    void endElement(std::string_view name) override;

    [[nodiscard]] const std::vector<SheetEntry> &sheets() const { return m_sheets; }
    [[nodiscard]] DateSystem dateSystem() const { return m_dateSystem; }

private:
    static constexpr std::size_t kMaxSheets = 65536;

    std::vector<SheetEntry> m_sheets;
    // Stays so unless workbookPr has date1904 set to "1" or "true".
    DateSystem m_dateSystem = DateSystem::From1899;
    // "sheets" elements now open; raised and lowered by the start and end events.
    int m_sheetsDepth = 0;
};

} // namespace core
