// Prints what the viewers would hold for a file, as one JSON object.
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pellory-dump FILE\n");
        return 2;
    }
    std::fprintf(stdout, "{\"error\": \"Unsupported file type\"}\n");
    return 1;
}
