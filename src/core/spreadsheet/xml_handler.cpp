/*
 * Looks up names and attributes in the C strings expat passes, ignoring namespace prefixes; the
 * views returned point into those strings and copy nothing.
 */
#include "core/spreadsheet/xml_handler.h"

#include <cstring>

namespace core {

std::string_view XmlHandler::localName(const char *qualified)
{
    // One pass: names are short and rarely prefixed.
    const char *start = qualified;
    const char *p = qualified;
    for (; *p; ++p)
        if (*p == ':')
            start = p + 1;
    return std::string_view(start, static_cast<std::size_t>(p - start));
}

std::string_view XmlHandler::attribute(const char **attributes, std::string_view name)
{
    // Names and values alternate up to a null pointer, hence the step of two. The first match
    // wins.
    for (const char **a = attributes; *a; a += 2)
        if (localName(a[0]) == name)
            return a[1];
    return {};
}

// Tells an absent attribute from an empty one, which attribute() cannot.
bool XmlHandler::hasAttribute(const char **attributes, std::string_view name)
{
    for (const char **a = attributes; *a; a += 2)
        if (localName(a[0]) == name)
            return true;
    return false;
}

} // namespace core
