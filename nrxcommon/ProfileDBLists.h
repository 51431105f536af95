// Reading the constant tables of the profile tables into their rows.
#pragma once

#include <vector>

namespace NRX::profileTables {

// The entries of a table up to its terminator, copied; a null table is empty.
template <typename T, typename P>
std::vector<T> readList(P const* entries, P end)
{
    std::vector<T> out;
    if (entries != nullptr)
        for (; *entries != end; ++entries)
            out.emplace_back(*entries);
    return out;
}

}  // namespace NRX::profileTables
