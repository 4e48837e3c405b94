/*
 * Collects the sheets and the date system from the workbook part's start tags; the results are
 * read after the parse.
 */
#include "core/spreadsheet/workbook_part_handler.h"

namespace core {

void WorkbookPartHandler::startElement(std::string_view name, const char **attributes)
{
    if (name == "sheets") {
        // A "sheet" element counts only while this depth is above zero.
        ++m_sheetsDepth;
    } else if (name == "sheet" && m_sheetsDepth > 0) {
        if (m_sheets.size() >= kMaxSheets)
            return fail("Workbook too large: more than 65536 sheets, more than this viewer reads; the file itself may be "
                        "fine");
        // Copied, because the attribute text belongs to the parser and lasts only for this call.
        m_sheets.push_back({std::string(attribute(attributes, "name")), std::string(attribute(attributes, "id"))});
    } else if (name == "workbookPr") {
        const std::string_view flag = attribute(attributes, "date1904");
        if (flag == "1" || flag == "true")
            m_dateSystem = DateSystem::From1904;
    }
}

void WorkbookPartHandler::endElement(std::string_view name)
{
    if (name == "sheets")
        --m_sheetsDepth;
}

} // namespace core
