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
    // placed under the root) once the command has ended, as a work file is:
    // a new file renamed over the name, or appended to (kesta_workfile.h),
    // so a link planted there is replaced, never followed. Output the runner
    // cut (see CommandResult::cut) is not written: the file stays as it was.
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
    // Output beyond this is not kept: the command is killed there.
    std::size_t max_output = 16u << 20;
    // Asked before the command starts and often while it runs (at least
    // every 100 ms): false ends the command at once, as its time-out would.
    // For a process that must not wait on a command once it is to stop.
    bool (*keep_running)() = nullptr;
};

// A command ended by the runner (time-out, size cap, keep_running) is
// killed with everything it started: it runs in a process group of its own.
struct CommandResult {
    // Exit status of the command, 128 + signal number when a signal ended
    // it, or -1 when it could not be started (not found, fork failure) or
    // its output file could not be written.
    int status = -1;
    bool timed_out = false;  // killed at its time-out
    bool truncated = false;  // killed when its output passed max_output
    bool stopped = false;    // killed, or not started, since keep_running said so
    std::string out;

    // The output is not all the command would have written.
    bool cut() const { return timed_out || truncated || stopped; }
    // The command ended by itself with status 0 and its whole output is here.
    bool ok() const { return status == 0 && !cut(); }
    // Why the command did not end well, for a log line ("was cut off at its
    // time limit", "failed with status 1", ...); empty when ok().
    std::string failure() const;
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
