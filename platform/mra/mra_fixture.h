// Reads a stand-in's Key=Value fixture file; false when it is missing.
#pragma once

#include <map>
#include <string>

namespace nrx_standin {

bool readKeyValues(std::string const &fixedPath, std::map<std::string, std::string> &out);

}  // namespace nrx_standin
