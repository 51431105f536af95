// The one place that turns a fixed system path into the path actually used.
//
// Every fixed path of the system ("/tmp/...", "/opt/kesta/...", "/etc/...",
// "/vmfs/...", "/var/agentx/...", "/proc/...", "/dev/...") is written in the
// code exactly as the host knows it and passed through kesta_path(). When the
// environment variable KESTA_ROOT names a directory, the path is placed under
// it, so a fixture host tree stands in for the real machine; unset, the path
// is returned unchanged.
#pragma once

#include <string>
#include <string_view>

namespace kesta {

// The root directory from KESTA_ROOT, without a trailing slash; empty when
// unset. Read on every call so tests may change it between cases.
std::string root();

// `fixed` placed under the root. Relative paths are returned unchanged.
std::string path(std::string_view fixed);

}  // namespace kesta

// Convenience for C-style callers: the rooted path as a std::string.
inline std::string kesta_path(std::string_view fixed) { return kesta::path(fixed); }
