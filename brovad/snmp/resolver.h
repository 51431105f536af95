// The one place VureDev reaches the C library's name resolver. The real side
// is the system's host-by-name and host-by-address lookups; a test installs
// its own table so that no lookup leaves the process.
#pragma once

#include <netdb.h>
#include <sys/socket.h>

namespace vuredev {

struct Resolver {
  // Each returns the host, or null with the resolver's error code in *err.
  hostent* (*by_name)(const char* name, int* err);
  hostent* (*by_addr)(const void* addr, socklen_t len, int family, int* err);
};

// The system resolver.
Resolver system_resolver();

// Replaces the resolver in use and returns the previous one.
Resolver set_resolver(Resolver r);

// The resolver in use.
const Resolver& resolver();

}  // namespace vuredev
