// Streams one part of a package through expat into a handler, a block at a
// time; no document tree is built. Entity declarations are refused. Every element
// parsed is spent from the package's element budget, when one is given.
#pragma once

#include "core/spreadsheet/xlsx_package.h"
#include "core/spreadsheet/xml_handler.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace core {

// Empty on success; otherwise the error text (a handler's own, or a
// "Damaged Excel file: ..." text for unreadable or malformed parts).
[[nodiscard]] std::string parseXmlPart(const XlsxPackage &package, std::string_view name, XmlHandler &handler);

class PrefetchingPartReader;

// The same for a part being read through `reader`, whose first bytes `consumed` were
// already taken from it.
[[nodiscard]] std::string parseXmlPartRest(std::string_view name, std::string_view consumed,
                                           PrefetchingPartReader &reader, XmlHandler &handler, ElementBudget *budget);

// The same for a document held in memory as consecutive pieces; `name` names it in errors.
[[nodiscard]] std::string parseXmlPieces(std::string_view name, std::initializer_list<std::string_view> pieces,
                                         XmlHandler &handler, ElementBudget *budget = nullptr);

} // namespace core
