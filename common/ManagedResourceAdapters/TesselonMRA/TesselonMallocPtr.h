// Ownership of the buffers the BMIC library hands out, which are released
// with free.
#pragma once

#include <cstdlib>
#include <memory>

namespace tesselon {

struct FreeDeleter {
    void operator()(void *p) const noexcept { std::free(p); }
};

template <class T>
using MallocPtr = std::unique_ptr<T, FreeDeleter>;

}  // namespace tesselon
