// Where bench/generate_inputs.py writes the benchmark inputs.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace benchdata {

// Resolves input names against PELLORY_BENCH_DATA, or else build/bench-data in the source tree,
// and reads the process's peak memory.
inline std::string path(const char *name)
{
    if (const char *dir = std::getenv("PELLORY_BENCH_DATA"))
        return (std::filesystem::path(dir) / name).string();
    const auto root = std::filesystem::path(__FILE__).parent_path().parent_path();
    return (root / "build" / "bench-data" / name).string();
}

inline double peakRssMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes, so 204800 becomes 200.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace benchdata
