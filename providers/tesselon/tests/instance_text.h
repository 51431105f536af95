// Instances of the storage provider's classes as text, for comparing with
// the values written in a test.
#pragma once

#include "CmpiCpp.h"

#include <string>

namespace instance_text {

// One property as "type = value", or "absent".
inline std::string prop(CmpiCpp::CmpiInstance const &instance, char const *name)
{
    for (unsigned int i = 0; i < instance.getPropertyCount(); ++i) {
        auto p = instance.getPropertyAt(i);
        if (p.first == CmpiCpp::CmpiName(name))
            return CmpiCpp::CmpiData::typeToString(p.second.getType()) + " = " + p.second.str();
    }
    return "absent";
}

// Every property as "Name type = value" ("type[]" for an array), one a
// line, in the instance's order.
inline std::string properties(CmpiCpp::CmpiInstance const &instance)
{
    std::string out;
    for (unsigned int i = 0; i < instance.getPropertyCount(); ++i) {
        auto p = instance.getPropertyAt(i);
        out += p.first.str() + " " + CmpiCpp::CmpiData::typeToString(p.second.getType()) +
               (p.second.getType() & CMPI_ARRAY ? "[]" : "") + " = " + p.second.str() + "\n";
    }
    return out;
}

}  // namespace instance_text
