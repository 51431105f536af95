// The one command runner of the system.
//
// Commands are run from an argument vector with no shell in between, so text
// that came from outside (a file, a command's output, a device name) can
// never change what runs. A command is looked up under KESTA_ROOT first, so a
// fixture host supplies its own `localcli`, `esxtop`, `uname` and the rest:
//   - an absolute name ("/sbin/localcli") is tried under the root, then as
//     given, then by its last component on PATH;
//   - a bare name ("localcli") is tried in the root's bin, sbin, usr/bin and
//     usr/sbin, then on PATH.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kesta {

struct CommandOptions {
    // Where standard output goes: captured into CommandResult::out (the
    // default), or written to this file (a path as the host knows it; it is
    // placed under the root), truncated or appended to.
    std::string stdout_file;
    bool append = false;
    bool capture = true;        // ignored when stdout_file is set
    bool merge_stderr = false;  // standard error joins standard output
    // Standard error goes to /dev/null, as a command line ending in
    // "2>/dev/null" would have it (ignored when merged). Left false, the
    // command writes to the caller's own standard error.
    bool discard_stderr = false;
    // Kill the command after this many milliseconds; 0 waits without bound.
    int timeout_ms = 60000;
    // Captured output beyond this is dropped (the command still runs on).
    std::size_t max_output = 16u << 20;
};

struct CommandResult {
    // Exit status of the command, 128 + signal number when a signal ended
    // it, or -1 when it could not be started (not found, fork failure, the
    // output file could not be opened).
    int status = -1;
    bool timed_out = false;
    std::string out;

    bool ok() const { return status == 0 && !timed_out; }
};

// Full path of the program that `name` resolves to; empty when none.
std::string resolve_command(std::string_view name);

CommandResult run_command(const std::vector<std::string> &argv,
                          const CommandOptions &opts = {});

// A fixed command text run by /bin/sh (found through the same lookup, so the
// fixture host's commands win). Never pass text from outside here.
CommandResult run_shell(std::string_view fixed_text,
                        const CommandOptions &opts = {});

}  // namespace kesta
