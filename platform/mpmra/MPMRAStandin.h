// Test seam of the management processor's stand-in: while a sink is
// installed every trap passed through in this process is also handed to it,
// with the records exactly as the caller gave them and the result the call
// answers. The traps file is written as before.
#pragma once

#include "varbind.h"

#include <functional>
#include <vector>

namespace mpmra_standin {

struct PassedTrap {
    unsigned int number;
    std::vector<varbind> records;
    int result;
};

using TrapSink = std::function<void(PassedTrap const &)>;

void setTrapSink(TrapSink sink);
void clearTrapSink();

}  // namespace mpmra_standin
