// Streams one part of a package through expat into a handler, a block at a
// time; no document tree is built. Entity declarations are refused.
#pragma once

#include "core/spreadsheet/xlsx_package.h"
#include "core/spreadsheet/xml_handler.h"

#include <string>
#include <string_view>

namespace core {

// Empty on success; otherwise the error text (a handler's own, or a
// "Damaged Excel file: ..." text for unreadable or malformed parts).
[[nodiscard]] std::string parseXmlPart(const XlsxPackage &package, std::string_view name, XmlHandler &handler);

} // namespace core
