// Reads the styles part: which cell formats (by index) show dates or times.
#pragma once

#include "core/spreadsheet/xml_handler.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace core {

class StylesHandler : public XmlHandler
{
public:
    void startElement(std::string_view name, const char **attributes) override;
    void endElement(std::string_view name) override;

    // Indexed by a cell's style attribute; formats past the end are no dates.
    [[nodiscard]] std::vector<bool> dateStyles() const;

private:
    static constexpr std::size_t kMaxFormats = 1 << 20;

    std::unordered_map<std::uint32_t, bool> m_customIsDate; // numFmtId -> shows a date
    std::vector<std::uint32_t> m_cellFormatIds;             // numFmtId of each cellXfs entry
    bool m_inCellFormats = false;
};

} // namespace core
