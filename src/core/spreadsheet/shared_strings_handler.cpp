/*
 * Gathers one item at a time in m_text, then decodes it into the pool and commits it when the item
 * closes. Characters count only in a t element inside an item and outside phonetic runs, so the
 * pieces of a rich text join up.
 */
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
        if (m_count >= kMaxStrings)
            return fail(tooLarge());
        appendUnescapedText(m_pool.open(), m_text);
        // An empty item is committed too; leaving it out would shift the ids of the strings after
        // it.
        m_pool.commit();
        ++m_count;
    }
}

void SharedStringsHandler::characters(std::string_view text)
{
    if (!m_inText)
        return;
    // Checked before the copy: the part may inflate to gigabytes of one string.
    if (m_text.size() + text.size() > kMaxStringBytes)
        return fail("Shared string too large: a text in the table of texts is longer than 64 MiB, more than this "
                    "viewer reads; the file itself may be fine");
    // Adds the unfinished item to the pool's size, so the limit acts before the item ends.
    if (m_pool.byteCount() + m_text.size() + text.size() > kMaxBytes)
        return fail(tooLarge());
    m_text += text;
}

std::string SharedStringsHandler::tooLarge()
{
    return "Shared strings too large: the table of texts is larger than 20 million strings or 512 MiB, more than "
           "this viewer reads; the file itself may be fine";
}

} // namespace core
