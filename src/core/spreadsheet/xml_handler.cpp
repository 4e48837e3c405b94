#include "core/spreadsheet/xml_handler.h"

#include <cstring>

namespace core {

std::string_view XmlHandler::localName(const char *qualified)
{
    const char *colon = std::strrchr(qualified, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(qualified);
}

std::string_view XmlHandler::attribute(const char **attributes, std::string_view name)
{
    for (const char **a = attributes; *a; a += 2)
        if (localName(a[0]) == name)
            return a[1];
    return {};
}

bool XmlHandler::hasAttribute(const char **attributes, std::string_view name)
{
    for (const char **a = attributes; *a; a += 2)
        if (localName(a[0]) == name)
            return true;
    return false;
}

} // namespace core
