// An XLSX file's ZIP archive, opened over bytes that the caller keeps alive.
// Part names are matched without regard to case or to "\" versus "/".
// Not thread-safe; one package per decoding run.
#pragma once

#include "core/spreadsheet/xlsx_part.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct zip;

namespace core {

class XlsxPackage
{
public:
    // The parts opened may inflate to maxInflatedBytes and hold maxElements together.
    XlsxPackage(std::string_view bytes, std::uint64_t maxInflatedBytes, std::uint64_t maxElements);
    ~XlsxPackage();
    XlsxPackage(const XlsxPackage &) = delete;
    XlsxPackage &operator=(const XlsxPackage &) = delete;

    [[nodiscard]] bool isOpen() const { return m_archive != nullptr; }
    [[nodiscard]] bool contains(std::string_view name) const;
    // The part, or null with error set.
    [[nodiscard]] std::unique_ptr<XlsxPart> openPart(std::string_view name, std::string &error) const;

    [[nodiscard]] static std::string normalizedName(std::string_view name);

    // What parsing the parts draws on; parsers on any thread may spend it.
    [[nodiscard]] ElementBudget &elementBudget() const { return m_elements; }
    [[nodiscard]] InflateBudget &inflateBudget() const { return m_budget; }

private:
    zip *m_archive = nullptr;
    mutable InflateBudget m_budget;
    mutable ElementBudget m_elements;
    std::unordered_map<std::string, std::uint64_t> m_entries; // normalized name -> index
};

} // namespace core
