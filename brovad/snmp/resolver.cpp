#include "resolver.h"

namespace vuredev {

namespace {

// brovad runs no threads: the non-reentrant lookups and h_errno are what
// the address classes report from.
hostent* system_by_name(const char* name, int* err) {
  hostent* h = gethostbyname(name);
  if (!h) *err = h_errno;
  return h;
}

hostent* system_by_addr(const void* addr, socklen_t len, int family, int* err) {
  hostent* h = gethostbyaddr(addr, len, family);
  if (!h) *err = h_errno;
  return h;
}

Resolver current{system_by_name, system_by_addr};

}  // namespace

Resolver system_resolver() { return Resolver{system_by_name, system_by_addr}; }

Resolver set_resolver(Resolver r) {
  const Resolver old = current;
  current = r;
  return old;
}

const Resolver& resolver() { return current; }

}  // namespace vuredev
