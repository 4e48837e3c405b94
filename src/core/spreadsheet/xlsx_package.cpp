/*
 * Opens a ZIP archive held in memory and indexes its entries by normalized name, so contains() and
 * openPart() look names up without searching the archive. Parts handed out read from this archive
 * and refer to its byte budget, so the package must outlive them.
 */
#include "core/spreadsheet/xlsx_package.h"

#include <algorithm>
#include <cstdint>
#include <zip.h>

namespace core {

XlsxPackage::XlsxPackage(std::string_view bytes, std::uint64_t maxInflatedBytes, std::uint64_t maxElements)
    : m_budget(maxInflatedBytes), m_elements(maxElements)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer: the caller keeps owning the bytes.
    zip_source_t *source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source) {
        m_archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        // An opened archive owns the source; only after a failed open must it be freed here.
        if (!m_archive)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    if (!m_archive)
        return;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    // Entries without a readable name are skipped. When two names normalize alike, emplace keeps
    // the first.
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char *name = zip_get_name(m_archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW))
            m_entries.emplace(normalizedName(name), static_cast<std::uint64_t>(i));
}

XlsxPackage::~XlsxPackage()
{
    // Closes the archive without writing anything back.
    if (m_archive)
        zip_discard(m_archive);
}

// Makes "/XL\Workbook.xml" into "xl/workbook.xml". Only ASCII letters are lowered, whatever the
// locale; a name of slashes alone becomes empty.
std::string XlsxPackage::normalizedName(std::string_view name)
{
    std::string out(name);
    std::replace(out.begin(), out.end(), '\\', '/');
    out.erase(0, out.find_first_not_of('/'));
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool XlsxPackage::contains(std::string_view name) const
{
    return m_entries.count(normalizedName(name)) != 0;
}

std::unique_ptr<XlsxPart> XlsxPackage::openPart(std::string_view name, std::string &error) const
{
    // Messages show the name as the caller wrote it, not the normalized one.
    const std::string displayName(name);
    const auto it = m_entries.find(normalizedName(name));
    if (it == m_entries.end()) {
        error = "Damaged Excel file: missing part " + displayName;
        return nullptr;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive, it->second, 0, &stat) != 0) {
        error = "Damaged Excel file: cannot read " + displayName;
        return nullptr;
    }
    // The declared size refuses an honest large part before any of it is inflated; the
    // part itself still counts what it yields.
    if ((stat.valid & ZIP_STAT_SIZE) && !m_budget.covers(stat.size)) {
        error = m_budget.exceededBy(displayName);
        return nullptr;
    }
    zip_file_t *file = zip_fopen_index(m_archive, it->second, 0);
    if (!file) {
        error = std::string("Damaged Excel file: cannot open ") + displayName + ": " + zip_strerror(m_archive);
        return nullptr;
    }
    // The largest value stands for a size the archive does not state.
    const std::uint64_t declared = (stat.valid & ZIP_STAT_SIZE) ? stat.size : UINT64_MAX;
    return std::make_unique<XlsxPart>(file, displayName, m_budget, declared);
}

} // namespace core
