// pellory-manual: the words that the key table and the programs' help make, for the build and
// for the README.
//   pellory-manual man PROGRAM VERSION    the manual page of pellory or pellory-dump, in roff
//   pellory-manual keys                   the README's section of keys, in Markdown
//   pellory-manual check-readme README    fails when the README's section is not that
//   pellory-manual write-readme README    puts that section into the README
#include "core/guide/key_guide.h"
#include "core/guide/usage_text.h"
#include "shell/offered_file_types.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kBegin = "<!-- keys: made from the key table; refresh with: pellory-manual write-readme README.md -->\n";
constexpr std::string_view kEnd = "<!-- end of keys -->";

int usage()
{
    std::fputs("usage: pellory-manual man PROGRAM VERSION | keys | check-readme README | write-readme README\n", stderr);
    return 2;
}

bool readFile(const char *path, std::string &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// The README with its section of keys replaced; empty when it has no section.
std::string withKeys(const std::string &readme)
{
    const std::size_t begin = readme.find(kBegin);
    if (begin == std::string::npos)
        return {};
    const std::size_t end = readme.find(kEnd, begin);
    if (end == std::string::npos)
        return {};
    return readme.substr(0, begin + kBegin.size()) + "\n" + core::keyGuideMarkdown() + "\n" + readme.substr(end);
}

} // namespace

int main(int argc, char **argv)
{
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "man" && argc == 4) {
        const std::string page = core::manualPage(argv[2], argv[3], shell::offeredFileTypes());
        if (page.empty())
            return usage();
        std::fputs(page.c_str(), stdout);
        return 0;
    }
    if (command == "keys" && argc == 2) {
        std::fputs(core::keyGuideMarkdown().c_str(), stdout);
        return 0;
    }
    if ((command == "check-readme" || command == "write-readme") && argc == 3) {
        std::string readme;
        if (!readFile(argv[2], readme)) {
            std::fprintf(stderr, "pellory-manual: cannot read %s\n", argv[2]);
            return 1;
        }
        const std::string updated = withKeys(readme);
        if (updated.empty()) {
            std::fprintf(stderr, "pellory-manual: %s has no section of keys (%.*s ... %.*s)\n", argv[2],
                         int(kBegin.size() - 1), kBegin.data(), int(kEnd.size()), kEnd.data());
            return 1;
        }
        if (command == "check-readme") {
            if (updated == readme)
                return 0;
            std::fprintf(stderr, "pellory-manual: the keys in %s are not the key table's; run: pellory-manual write-readme %s\n",
                         argv[2], argv[2]);
            return 1;
        }
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << updated;
        return out ? 0 : 1;
    }
    return usage();
}
