#include "mra_fixture.h"

#include "kesta_paths.h"

#include <fstream>

namespace nrx_standin {

bool readKeyValues(std::string const &fixedPath, std::map<std::string, std::string> &out)
{
    std::ifstream in(kesta::path(fixedPath));
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos)
            continue;
        out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return true;
}

}  // namespace nrx_standin
