/*
 * Works out which cell formats show dates from the styles part's elements. Custom format codes are
 * judged as they are parsed, while cell formats keep just their numFmtId; dateStyles joins the
 * two, so it belongs after the parse.
 */
#include "core/spreadsheet/styles_handler.h"

#include "core/spreadsheet/number_format_kind.h"

#include <charconv>

namespace core {
namespace {

constexpr std::uint32_t kNoFormat = 0xFFFFFFFFu;

// Leading digits are enough, so "14x" gives 14; empty text, a minus sign or a number beyond 32
// bits gives kNoFormat.
std::uint32_t readId(std::string_view text)
{
    std::uint32_t id = kNoFormat;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), id);
    return res.ec == std::errc() ? id : kNoFormat;
}

} // namespace

void StylesHandler::startElement(std::string_view name, const char **attributes)
{
    if (name == "numFmt") {
        if (m_customIsDate.size() < kMaxFormats)
            m_customIsDate[readId(attribute(attributes, "numFmtId"))] = isDateFormatCode(attribute(attributes, "formatCode"));
    } else if (name == "cellXfs") {
        m_inCellFormats = true;
    } else if (name == "xf" && m_inCellFormats) {
        // An unreadable id still takes its place, or the indexes of later formats would shift.
        if (m_cellFormatIds.size() < kMaxFormats)
            m_cellFormatIds.push_back(readId(attribute(attributes, "numFmtId")));
    }
}

void StylesHandler::endElement(std::string_view name)
{
    if (name == "cellXfs")
        m_inCellFormats = false;
}

std::vector<bool> StylesHandler::dateStyles() const
{
    std::vector<bool> dates;
    dates.reserve(m_cellFormatIds.size());
    for (const std::uint32_t id : m_cellFormatIds) {
        const auto custom = m_customIsDate.find(id);
        dates.push_back(isBuiltInDateFormat(id) || (custom != m_customIsDate.end() && custom->second));
    }
    return dates;
}

} // namespace core
