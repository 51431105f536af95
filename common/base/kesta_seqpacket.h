// Where a fixture host stands in for a character device with a Unix socket
// (the simulated management processor's channel, the simulated SAS HBAs),
// the device layers reach it through here.
#pragma once

#include <string>

namespace kesta {

// Connects a SOCK_SEQPACKET socket to the Unix socket at `path` (already
// placed under the root). The descriptor, or -1 with connect's errno
// (ENAMETOOLONG for a path that does not fit).
int connect_seqpacket(const std::string &path);

}  // namespace kesta
