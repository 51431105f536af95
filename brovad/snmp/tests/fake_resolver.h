// A resolver of the test's own: a few names and addresses, nothing that
// leaves the process. Installed for the lifetime of the object.
#pragma once

#include <netdb.h>

#include <cstring>
#include <map>
#include <string>

#include "resolver.h"

namespace vuredev::testing {

// The resolver hooks are static functions without a context argument, so they reach the object
// through instance(). Only one object may therefore be alive at a time, and it must exist whenever
// a hook runs.
class FakeResolver {
 public:
  FakeResolver() { previous_ = set_resolver(Resolver{by_name, by_addr}); instance() = this; }
  ~FakeResolver() {
    set_resolver(previous_);
    instance() = nullptr;
  }
  // A copy would restore the previous resolver a second time and clear instance() while the
  // original is still in use.
  FakeResolver(const FakeResolver&) = delete;
  FakeResolver& operator=(const FakeResolver&) = delete;

  void add(const std::string& name, unsigned char a, unsigned char b, unsigned char c,
           unsigned char d) {
    hosts_[name] = std::string{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                               static_cast<char>(d)};
  }

  int lookups = 0;  // forward lookups asked for
  std::string last_name;

 private:
  static FakeResolver*& instance() {
    static FakeResolver* p = nullptr;
    return p;
  }

  // The hostent points into members of the object, so an answer is valid only until the next
  // successful lookup or the end of the object.
  static hostent* answer(const std::string& name, const std::string& bytes) {
    FakeResolver* self = instance();
    self->name_ = name;
    self->bytes_ = bytes;
    self->list_[0] = self->bytes_.data();
    self->list_[1] = nullptr;
    self->host_.h_name = self->name_.data();
    self->host_.h_aliases = self->aliases_;
    self->host_.h_addrtype = AF_INET;
    self->host_.h_length = 4;
    self->host_.h_addr_list = self->list_;
    return &self->host_;
  }

  static hostent* by_name(const char* name, int* err) {
    FakeResolver* self = instance();
    // Counted before the search, so failed lookups are included.
    ++self->lookups;
    self->last_name = name;
    auto it = self->hosts_.find(name);
    if (it == self->hosts_.end()) {
      *err = HOST_NOT_FOUND;
      return nullptr;
    }
    return answer(it->first, it->second);
  }

  static hostent* by_addr(const void* addr, socklen_t len, int, int* err) {
    FakeResolver* self = instance();
    const std::string bytes(static_cast<const char*>(addr), len);
    // If several names share an address, the first in alphabetical order is returned.
    for (const auto& [name, b] : self->hosts_) {
      if (b == bytes) return answer(name, b);
    }
    *err = HOST_NOT_FOUND;
    return nullptr;
  }

  Resolver previous_{};
  std::map<std::string, std::string> hosts_;
  hostent host_{};
  std::string name_, bytes_;
  char* list_[2] = {};
  char* aliases_[1] = {nullptr};
};

}  // namespace vuredev::testing
