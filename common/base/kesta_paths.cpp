/*
 * Prepends KESTA_ROOT by plain concatenation once its trailing slashes are trimmed, so "/fix//"
 * and "/tmp/a" give "/fix/tmp/a".
 */
#include "kesta_paths.h"

#include <cstdlib>

namespace kesta {

std::string root()
{
    const char *env = std::getenv("KESTA_ROOT");
    if (env == nullptr || *env == '\0')
        return {};
    std::string r(env);
    while (r.size() > 1 && r.back() == '/')
        r.pop_back();
    // A root of "/" counts as unset.
    if (r == "/")
        return {};
    return r;
}

std::string path(std::string_view fixed)
{
    if (fixed.empty() || fixed.front() != '/')
        return std::string(fixed);
    std::string r = root();
    r.append(fixed);
    return r;
}

}  // namespace kesta
