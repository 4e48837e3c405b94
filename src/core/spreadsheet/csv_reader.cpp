/*
 * Checks a byte stream for valid UTF-8, drops a leading byte-order mark and hands the rest to the
 * CSV parser, keeping the position needed for error messages. Each block is validated before it is
 * tracked and parsed, so the parser gets no byte from a block that failed. The first error is kept
 * in m_error: feed then refuses further blocks, and finish reports it in place of a table.
 * readCsvFile drives this with blocks of 1 MiB from a file.
 */
#include "core/spreadsheet/csv_reader.h"

#include "core/spreadsheet/spreadsheet_messages.h"

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <filesystem>

namespace core {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kReadBlockBytes = std::size_t{1} << 20;

std::string fieldTooLong()
{
    return "A field is longer than " + std::to_string(CsvParser::kMaxFieldBytes >> 20) +
           " MiB, more than this viewer reads; the file itself may be fine";
}

std::string processingError(std::string_view detail)
{
    std::string message(kCsvProcessingPrefix);
    message += detail;
    return message;
}

} // namespace

void CsvReader::track(std::string_view valid)
{
    const auto countCharacters = [](std::string_view text) {
        std::uint64_t n = 0;
        // UTF-8 continuation bytes look like 10xxxxxx and are skipped, so each character counts
        // once, by its lead byte.
        for (const char c : text)
            n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return n;
    };
    const std::size_t lastNewline = valid.rfind('\n');
    if (lastNewline == std::string_view::npos) {
        m_column += countCharacters(valid);
        return;
    }
    m_line += static_cast<std::uint64_t>(std::count(valid.begin(), valid.begin() + lastNewline + 1, '\n'));
    m_column = countCharacters(valid.substr(lastNewline + 1));
}

std::string CsvReader::encodingError(std::uint64_t blockStart, std::string_view block)
{
    const std::uint64_t offset = *m_validator.errorOffset();
    std::uint64_t column = m_column; // a sequence begun in an earlier block: its lead byte is counted
    if (offset >= blockStart) {
        // The valid bytes before the bad one are in this block and not yet counted; the bad byte
        // stands one column after them.
        track(block.substr(0, static_cast<std::size_t>(offset - blockStart)));
        column = m_column + 1;
    }
    // track counted the three bytes of the mark as one character. With the mark, "ab" and a bad
    // byte, the column goes from 4 to 3.
    if (m_line == 1 && m_firstBytes == kByteOrderMark && offset >= kByteOrderMark.size())
        --column; // the mark is no character of the text
    return processingError("Invalid UTF-8 sequence at byte offset " + std::to_string(offset) + " (line " +
                           std::to_string(m_line) + ", column " + std::to_string(column) +
                           "); the file is probably in another encoding");
}

bool CsvReader::fail(std::string message)
{
    m_error = std::move(message);
    return false;
}

bool CsvReader::parse(std::string_view block)
{
    if (!m_parser.feed(block))
        return fail(processingError(fieldTooLong()));
    return true;
}

bool CsvReader::feed(std::string_view block)
{
    if (!m_error.empty())
        return false;
    // Filled before the validator runs, because encodingError may need it while m_head still lacks
    // this block's bytes.
    if (m_firstBytes.size() < kByteOrderMark.size())
        m_firstBytes.append(block.substr(0, kByteOrderMark.size() - m_firstBytes.size()));
    const std::uint64_t blockStart = m_fedBytes;
    m_fedBytes += block.size();
    if (!m_validator.feed(block))
        return fail(encodingError(blockStart, block));
    track(block);
    if (m_headDone)
        return parse(block);
    // Blocks may be shorter than the mark, so up to three bytes are held back; the rest of the
    // block follows them to the parser in order.
    const std::size_t take = std::min(block.size(), kByteOrderMark.size() - m_head.size());
    m_head.append(block.substr(0, take));
    block.remove_prefix(take);
    if (m_head.size() < kByteOrderMark.size())
        return true;
    m_headDone = true;
    if (m_head != kByteOrderMark && !parse(m_head))
        return false;
    return parse(block);
}

CsvResult CsvReader::finish()
{
    CsvResult result;
    if (m_error.empty() && !m_validator.finish())
        fail(encodingError(m_fedBytes, {}));
    // Input of fewer than three bytes never settled the head, so the held bytes are parsed now,
    // before the parser closes the last row.
    if (m_error.empty() && !m_headDone && m_head != kByteOrderMark) {
        m_headDone = true;
        parse(m_head);
    }
    if (m_error.empty() && !m_parser.finish())
        fail(processingError(fieldTooLong()));
    if (!m_error.empty()) {
        result.errorMessage = std::move(m_error);
        return result;
    }
    result.table = m_parser.takeTable();
    if (result.table.rowCount() == 0)
        result.errorMessage = kCsvEmpty;
    return result;
}

CsvResult readCsvFile(const std::string &path)
{
    std::error_code missing;
    // An error while looking, unlike a plain absence, goes on to fopen, whose errno gives the
    // message.
    if (!std::filesystem::exists(std::filesystem::path(path), missing) && !missing)
        return CsvResult{{}, std::string(kCsvFileMissing)};
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return CsvResult{{}, processingError(std::strerror(errno))};
    CsvReader reader;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kReadBlockBytes);
    for (;;) {
        const std::size_t n = std::fread(buffer.get(), 1, kReadBlockBytes, file.get());
        if (n > 0 && !reader.feed(std::string_view(buffer.get(), n)))
            break;
        if (n < kReadBlockBytes) {
            if (std::ferror(file.get()))
                return CsvResult{{}, processingError(std::strerror(errno))};
            break;
        }
    }
    return reader.finish();
}

} // namespace core
