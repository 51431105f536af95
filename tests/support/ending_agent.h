// Test support: an agent that starts its helper processes and then ends
// without stopping them, as a killed agent does.
#pragma once

#include <functional>
#include <string>

namespace kesta::testing {

struct EndingAgentResult {
    std::string written;  // what the agent and its helpers wrote to `out`
    bool all_ended = false;  // every holder of `out` ended within the bound
};

// Forks a process that runs `agent(out)` and then ends at once (_exit(0)).
// Helpers that `agent` forks inherit `out` (closed on exec, so commands
// they run do not hold it) and may write to it. Returns what was written
// until the last holder of `out` ended, or until `bound_seconds` passed.
EndingAgentResult run_ending_agent(const std::function<void(int out)> &agent, int bound_seconds);

}  // namespace kesta::testing
