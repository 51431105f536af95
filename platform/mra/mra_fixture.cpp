/*
 * Loads Key=Value lines into a map and turns single values into range-checked numbers; numberValue
 * looks up its key in such a map and hands the text to parseNumber.
 */
#include "mra_fixture.h"

#include "kesta_paths.h"
#include "standin_text.h"

#include <cstdint>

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
        // The first '=' splits the line, so "A=b=c" stores "b=c" under "A"; spaces are kept, and a
        // repeated key ends with its last value.
        out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return true;
}

bool parseNumber(std::string const &text, long long lo, long long hi, long long &out)
{
    std::int64_t n = 0;
    if (!standin_text::parse_i64(text, n) || n < lo || n > hi)
        return false;
    // Reached only on success, so a failed parse leaves the caller's value as it was.
    out = n;
    return true;
}

int numberValue(std::map<std::string, std::string> const &values, char const *key, long long lo,
                long long hi, long long &out)
{
    auto it = values.find(key);
    if (it == values.end())
        return 1;
    return parseNumber(it->second, lo, hi, out) ? 0 : -1;
}

}  // namespace nrx_standin
