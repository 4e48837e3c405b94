// Reads the shared string table into a text pool, ids 1..n in table order.
// Rich text runs are joined; phonetic runs are left out.
#pragma once

#include "core/spreadsheet/text_pool.h"
#include "core/spreadsheet/xml_handler.h"

#include <string>

namespace core {

class SharedStringsHandler : public XmlHandler
{
public:
    static constexpr std::size_t kMaxStrings = 20'000'000;
    static constexpr std::size_t kMaxBytes = std::size_t{512} << 20;
    static constexpr std::size_t kMaxStringBytes = std::size_t{64} << 20;

    explicit SharedStringsHandler(TextPool &pool) : m_pool(pool) {}

    void startElement(std::string_view name, const char **attributes) override;
    void endElement(std::string_view name) override;
    void characters(std::string_view text) override;

    [[nodiscard]] std::size_t count() const { return m_count; }

private:
    [[nodiscard]] static std::string tooLarge();

    TextPool &m_pool;
    std::string m_text;
    std::size_t m_count = 0;
    bool m_inItem = false;
    bool m_inText = false;
    int m_phoneticDepth = 0;
};

} // namespace core
