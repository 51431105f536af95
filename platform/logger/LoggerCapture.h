// Test seam of the logger: while a sink is installed every Logger line of
// the process goes to it instead of syslog.
#pragma once

#include <functional>
#include <string>

namespace nrxlog {

enum class Level { Info, Warn, Error };

struct Record {
    Level level;
    std::string source;
    std::string message;
};

using Sink = std::function<void(Record const &)>;

void setSink(Sink sink);
void clearSink();

// "INFO", "WARN" or "ERROR".
char const *levelName(Level level);

}  // namespace nrxlog
