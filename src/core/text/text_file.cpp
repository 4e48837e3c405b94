#include "core/text/text_file.h"

#include "core/spreadsheet/utf8_validator.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace core {

TextFileResult readTextFile(const std::string &path)
{
    TextFileResult result;
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        result.error = std::string("Cannot open file: ") + std::strerror(errno);
        return result;
    }
    // Read into a buffer of the file's size, so that a large text is copied once.
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        if (const long size = std::ftell(file.get()); size > 0)
            result.text.reserve(static_cast<std::size_t>(size));
        std::rewind(file.get());
    }
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
        result.text.append(buffer, n);
    if (std::ferror(file.get())) {
        result.text.clear();
        result.error = std::string("Cannot read file: ") + std::strerror(errno);
        return result;
    }
    Utf8Validator validator;
    if (!validator.feed(result.text) || !validator.finish()) {
        result.text.clear();
        result.error = "Invalid UTF-8 sequence at byte offset " + std::to_string(*validator.errorOffset());
        return result;
    }
    if (result.text.starts_with("\xEF\xBB\xBF"))
        result.text.erase(0, 3);
    return result;
}

} // namespace core
