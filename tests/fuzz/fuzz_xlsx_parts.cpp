// The workbook reader on XML parts zipped in memory, so that mutations reach the XML
// instead of breaking the archive. The input holds the parts' texts separated by NUL
// bytes, in this order; a missing or empty text leaves its part out.
#include "fuzz_grid.h"

#include "core/spreadsheet/workbook_reader.h"

#include <zip.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr std::array<const char *, 5> kParts = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                                "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml"};

std::string zipParts(std::string_view input)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!buffer)
        return {};
    zip_source_keep(buffer);
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
    std::string bytes;
    if (archive) {
        for (const char *name : kParts) {
            const std::size_t end = std::min(input.find('\0'), input.size());
            const std::string_view text = input.substr(0, end);
            input.remove_prefix(std::min(end + 1, input.size()));
            if (text.empty())
                continue;
            zip_source_t *source = zip_source_buffer(archive, text.data(), text.size(), 0);
            const zip_int64_t index = source ? zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) : -1;
            if (index < 0)
                zip_source_free(source);
            else // stored: compressing is the harness's cost, not the reader's
                zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
        }
        zip_close(archive); // writes into the buffer source; the texts are read here, while they live
        if (zip_source_open(buffer) == 0) {
            zip_source_seek(buffer, 0, SEEK_END);
            bytes.resize(static_cast<std::size_t>(zip_source_tell(buffer)));
            zip_source_seek(buffer, 0, SEEK_SET);
            zip_source_read(buffer, bytes.data(), bytes.size());
            zip_source_close(buffer);
        }
    }
    zip_source_free(buffer);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes = zipParts(std::string_view(reinterpret_cast<const char *>(data), size));
    fuzz::touchGrid(core::readWorkbook(bytes));
    return 0;
}
