// Helpers the library's classes share; not part of its interface.
#pragma once

#include "Logger.h"

#include <cstddef>
#include <cstdint>

namespace {

// The text of `value` in a table indexed from 0, or `other` for any value
// outside it.
template <std::size_t N>
inline const char *tableText(const char *const (&texts)[N], int64_t value, const char *other)
{
    if (value < 0 || static_cast<uint64_t>(value) >= N)
        return other;
    return texts[value];
}

// A component's own copy of its creator's logger, named after the component.
inline void adoptLogger(Logger &own, const Logger &creator, const char *className)
{
    own = creator;
    own.appendLogSource(":");
    own.appendLogSource(className);
    own.info("cxtor()");
}

}  // namespace
