/*
 * Inflates one part block by block, charging each block to the budget shared by the package's
 * parts, and words the refusals for both budgets. A failed read returns -1 and leaves its reason
 * in error().
 */
#include "core/spreadsheet/xlsx_part.h"

#include <zip.h>

namespace core {

std::string InflateBudget::exceededBy(const std::string &partName) const
{
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    // A limit of 512 << 20 reads "512 MiB"; one that is not a whole number of MiB is given in
    // bytes.
    const std::string amount =
        limit % kMiB == 0 ? std::to_string(limit / kMiB) + " MiB" : std::to_string(limit) + " bytes";
    return "Part too large: " + partName + " inflates beyond the limit (" + amount +
           " for the workbook's parts together), more than this viewer reads; the file itself may be fine";
}

std::string ElementBudget::exceededBy(const std::string &partName) const
{
    std::string amount = std::to_string(limit);
    // Works from the right so earlier insertions do not shift later ones: 32000000 becomes
    // 32000,000, then 32,000,000.
    for (int at = int(amount.size()) - 3; at > 0; at -= 3)
        amount.insert(std::size_t(at), ",");
    return "Part too large: " + partName + " holds more XML elements than the limit (" + amount +
           " for the workbook's parts together), more than this viewer reads; the file itself may be fine";
}

XlsxPart::XlsxPart(zip_file *file, std::string name, InflateBudget &budget, std::uint64_t declaredSize)
    : m_file(file), m_name(std::move(name)), m_budget(budget), m_declaredSize(declaredSize)
{
}

XlsxPart::~XlsxPart()
{
    zip_fclose(m_file);
}

std::int64_t XlsxPart::read(char *data, std::size_t size)
{
    const zip_int64_t n = zip_fread(m_file, data, size);
    if (n < 0) {
        m_error = "Damaged Excel file: cannot read " + m_name + ": " + zip_file_strerror(m_file);
        return -1;
    }
    // Counted before the budget's verdict, so a block that went over can still be refunded.
    m_spent += static_cast<std::uint64_t>(n);
    if (!m_budget.spend(static_cast<std::uint64_t>(n))) {
        m_error = m_budget.exceededBy(m_name);
        return -1;
    }
    return n;
}

void XlsxPart::refundBeyond(std::uint64_t consumed)
{
    // With 3 MiB read and 1 MiB consumed, 2 MiB go back. Lowering m_spent keeps a repeated call
    // from refunding them twice.
    if (m_spent > consumed) {
        m_budget.refund(m_spent - consumed);
        m_spent = consumed;
    }
}

} // namespace core
