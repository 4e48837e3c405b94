#include "core/files/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace core {

std::string readWholeFile(const std::string &path, std::string &bytes)
{
    bytes.clear();
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return std::string("Cannot open file: ") + std::strerror(errno);
    // A buffer of the file's size: growing one as it fills would copy it and hold up to
    // twice its size.
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        if (const long size = std::ftell(file.get()); size > 0)
            bytes.reserve(static_cast<std::size_t>(size) + 1);
        std::rewind(file.get());
    }
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
        bytes.append(buffer, n);
    if (std::ferror(file.get())) {
        bytes.clear();
        return std::string("Cannot read file: ") + std::strerror(errno);
    }
    return {};
}

} // namespace core
