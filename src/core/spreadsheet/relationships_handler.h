// Reads a relationships part: id -> target, and targets by type.
#pragma once

#include "core/spreadsheet/xml_handler.h"

#include <string>
#include <unordered_map>

namespace core {

class RelationshipsHandler : public XmlHandler
{
public:
    void startElement(std::string_view name, const char **attributes) override;
    void endElement(std::string_view) override {}

    // The target of the relationship, or empty.
    [[nodiscard]] std::string targetOf(const std::string &id) const;
    // The target of the first relationship whose type ends in "/" + kind.
    [[nodiscard]] std::string targetOfType(std::string_view kind) const;

private:
    static constexpr std::size_t kMaxRelationships = 1 << 20;

    std::unordered_map<std::string, std::string> m_targets;
    std::unordered_map<std::string, std::string> m_targetsByType;
};

} // namespace core
