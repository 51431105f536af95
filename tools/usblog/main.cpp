// usblog: writes a log image of the dual-microSD boot device.
//   usblog -o IMAGE [FILE]      the records of FILE (or standard input)
//   usblog -a -o IMAGE [FILE]   the records appended to IMAGE's
// One record a line, its text as it is; empty lines and lines beginning
// with "#" are skipped.
#include "usblog.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: usblog [-a] -o IMAGE [FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    bool append = false;
    std::string out, in;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-a") == 0)
            append = true;
        else if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            out = argv[++i];
        else if (argv[i][0] != '-' && in.empty())
            in = argv[i];
        else
            return usage();
    }
    if (out.empty())
        return usage();
    std::ifstream file;
    if (!in.empty()) {
        file.open(in);
        if (!file) {
            std::fprintf(stderr, "usblog: cannot read %s\n", in.c_str());
            return 1;
        }
    }
    std::istream &src = in.empty() ? std::cin : file;
    std::vector<std::string> records;
    for (std::string line; std::getline(src, line);)
        if (!line.empty() && line[0] != '#')
            records.push_back(line);

    std::string image, error;
    if (append) {
        std::ifstream old(out, std::ios::binary);
        std::ostringstream s;
        s << old.rdbuf();
        image = s.str();
    }
    bool ok = append ? kesta::usblog::append(image, records, error) : kesta::usblog::build(records, image, error);
    if (!ok) {
        std::fprintf(stderr, "usblog: %s\n", error.c_str());
        return 1;
    }
    std::ofstream o(out, std::ios::binary | std::ios::trunc);
    o.write(image.data(), static_cast<std::streamsize>(image.size()));
    if (!o) {
        std::fprintf(stderr, "usblog: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
