/*
 * Fills two maps while a relationships part is parsed, and answers lookups from them by id or by
 * the last segment of the type.
 */
#include "core/spreadsheet/relationships_handler.h"

namespace core {

void RelationshipsHandler::startElement(std::string_view name, const char **attributes)
{
    if (name != "Relationship")
        return;
    if (m_targets.size() >= kMaxRelationships)
        return fail("Workbook too large: more than 1048576 relationships, more than this viewer reads; the file itself may "
                    "be fine");
    const std::string target(attribute(attributes, "Target"));
    m_targets.emplace(attribute(attributes, "Id"), target);
    const std::string_view type = attribute(attributes, "Type");
    // A type ending in "/worksheet" is filed under "worksheet"; one without a slash is its own
    // key.
    const auto slash = type.rfind('/');
    // emplace keeps an entry that is already there, so the first relationship of a type wins.
    m_targetsByType.emplace(type.substr(slash == std::string_view::npos ? 0 : slash + 1), target);
}

std::string RelationshipsHandler::targetOf(const std::string &id) const
{
    const auto it = m_targets.find(id);
    return it == m_targets.end() ? std::string() : it->second;
}

std::string RelationshipsHandler::targetOfType(std::string_view kind) const
{
    const auto it = m_targetsByType.find(std::string(kind));
    return it == m_targetsByType.end() ? std::string() : it->second;
}

} // namespace core
