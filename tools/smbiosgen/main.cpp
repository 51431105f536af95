// smbiosgen [-o IMAGE] [DESCRIPTION]: writes the SMBIOS image that a text
// description names (see smbiosgen.h). Reads standard input when no
// description is named and writes standard output when no image is named.
#include "smbiosgen.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include <unistd.h>

// Exit status 2 marks wrong usage, 1 a failed read, generation or write, and 0 success. An
// explicit -h takes the default branch too, so it prints the usage to stderr and returns 2.
int main(int argc, char **argv)
{
    std::string out_path;
    int opt;
    while ((opt = ::getopt(argc, argv, "o:h")) != -1) {
        switch (opt) {
        case 'o':
            out_path = optarg;
            break;
        default:
            std::fprintf(stderr, "usage: smbiosgen [-o IMAGE] [DESCRIPTION]\n");
            return 2;
        }
    }
    // getopt leaves optind at the first argument that is not an option, so the difference counts
    // the descriptions named.
    if (argc - optind > 1) {
        std::fprintf(stderr, "usage: smbiosgen [-o IMAGE] [DESCRIPTION]\n");
        return 2;
    }
    std::string text;
    if (optind < argc) {
        std::ifstream in(argv[optind], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "smbiosgen: cannot read %s\n", argv[optind]);
            return 1;
        }
        text.assign(std::istreambuf_iterator<char>(in), {});
    } else {
        text.assign(std::istreambuf_iterator<char>(std::cin), {});
    }
    std::vector<std::uint8_t> image;
    std::string error;
    // The image is complete in memory before any output is opened, so a faulty description leaves
    // an existing IMAGE file as it was.
    if (!kesta::smbiosgen::generate(text, image, error)) {
        std::fprintf(stderr, "smbiosgen: %s\n", error.c_str());
        return 1;
    }
    if (out_path.empty()) {
        std::fwrite(image.data(), 1, image.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(image.data()),
              static_cast<std::streamsize>(image.size()));
    // Closing flushes the buffered bytes, so the one test after it catches a failed open, write or
    // flush.
    out.close();
    if (!out) {
        std::fprintf(stderr, "smbiosgen: cannot write %s\n", out_path.c_str());
        return 1;
    }
    return 0;
}
