// Case-blind compares and hashes of CIM names (classes, namespaces, keys),
// without building lowered copies: the names the system serves and the
// names a CIM server passes are ASCII, so only ASCII letters fold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace NRX {

constexpr char foldName(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldName(a[i]) != foldName(b[i]))
            return false;
    return true;
}

// FNV-1a over the folded letters: equal for names sameName calls equal.
constexpr std::uint64_t nameHash(std::string_view name)
{
    std::uint64_t h = 14695981039346656037ull;
    for (char c : name) {
        h ^= static_cast<unsigned char>(foldName(c));
        h *= 1099511628211ull;
    }
    return h;
}

// For unordered containers keyed by a name.
struct NameHash {
    std::size_t operator()(std::string const &name) const
    {
        return static_cast<std::size_t>(nameHash(name));
    }
};
struct NameEqual {
    bool operator()(std::string const &a, std::string const &b) const { return sameName(a, b); }
};

}  // namespace NRX
