#include "core/spreadsheet/shared_strings_handler.h"

#include "core/spreadsheet/excel_value_text.h"

namespace core {

void SharedStringsHandler::startElement(std::string_view name, const char **)
{
    if (name == "si") {
        m_inItem = true;
        m_text.clear();
    } else if (name == "t") {
        m_inText = m_inItem && m_phoneticDepth == 0;
    } else if (name == "rPh") {
        ++m_phoneticDepth;
    }
}

void SharedStringsHandler::endElement(std::string_view name)
{
    if (name == "t") {
        m_inText = false;
    } else if (name == "rPh") {
        --m_phoneticDepth;
    } else if (name == "si" && m_inItem) {
        m_inItem = false;
        if (m_count >= kMaxStrings || m_pool.byteCount() + m_text.size() > kMaxBytes)
            return fail("Damaged Excel file: the shared string table is larger than 20 million strings or 512 MiB");
        appendUnescapedText(m_pool.open(), m_text);
        m_pool.commit();
        ++m_count;
    }
}

void SharedStringsHandler::characters(std::string_view text)
{
    if (m_inText)
        m_text += text;
}

} // namespace core
