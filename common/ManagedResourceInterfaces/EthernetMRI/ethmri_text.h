// Helpers the library's source files share; not exported.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "Logger.h"

namespace ethmri {

// A text taken from a fixed-size field of a reply: up to its NUL, never
// past the field.
template <std::size_t N>
inline std::string field_text(char const (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// Copies a NIC name into a fixed-size, zeroed buffer; false, with a log
// line naming `what`, when the name does not fit with its terminating NUL.
template <std::size_t N>
inline bool copy_name(char (&dst)[N], std::string const &name, Logger const &logger, char const *what)
{
    std::memset(dst, 0, N);
    if (name.size() >= N || name.find('\0') != std::string::npos) {
        logger.info("ERROR: NIC name %s does not fit %s", name.c_str(), what);
        return false;
    }
    std::memcpy(dst, name.data(), name.size());
    return true;
}

}  // namespace ethmri
