// One part of an open XLSX package, inflated as it is read. Refuses to
// inflate beyond kMaxPartBytes, or beyond kMaxInflateRatio times its packed
// size once past kRatioFloorBytes, whatever the archive claims.
#pragma once

#include <cstdint>
#include <string>

struct zip_file;

namespace core {

class XlsxPart
{
public:
    static constexpr std::uint64_t kMaxPartBytes = std::uint64_t{2} << 30;
    static constexpr std::uint64_t kMaxInflateRatio = 100;
    static constexpr std::uint64_t kRatioFloorBytes = std::uint64_t{64} << 20;

    XlsxPart(zip_file *file, std::string name, std::uint64_t packedBytes);
    ~XlsxPart();
    XlsxPart(const XlsxPart &) = delete;
    XlsxPart &operator=(const XlsxPart &) = delete;

    // Bytes read into data (0 at the end), or -1 with error() set.
    std::int64_t read(char *data, std::size_t size);
    [[nodiscard]] const std::string &error() const { return m_error; }
    [[nodiscard]] const std::string &name() const { return m_name; }

    // The bound check, on its own for the declared sizes too.
    [[nodiscard]] static bool exceedsBounds(std::uint64_t inflated, std::uint64_t packed);

private:
    zip_file *m_file;
    std::string m_name;
    std::uint64_t m_packedBytes;
    std::uint64_t m_inflatedBytes = 0;
    std::string m_error;
};

} // namespace core
