// Reads a stand-in's Key=Value fixture file, and the numbers in it.
#pragma once

#include <map>
#include <string>

namespace nrx_standin {

// False when the file is missing.
bool readKeyValues(std::string const &fixedPath, std::map<std::string, std::string> &out);

// A whole number (decimal, or hexadecimal after "0x") within [lo, hi].
bool parseNumber(std::string const &text, long long lo, long long hi, long long &out);
// The number a key holds: 0 when read, 1 when the key is missing, -1 when
// its value is no number within [lo, hi].
int numberValue(std::map<std::string, std::string> const &values, char const *key, long long lo,
                long long hi, long long &out);

}  // namespace nrx_standin
