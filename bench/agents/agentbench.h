// agentbench: the hand-run tools of the SNMP agent benchmark (run.sh).
//
//   agentbench walk --peer=HOST:PORT [--rounds=N] [--reps=R] [--cpu=NAME:PID]...
//                   CASE=OID...
//       bulk walks of each table, the cases interleaved round after round,
//       timing each walk and the CPU time each named process spent in it
//       (NAME:PID+ counts the process and all below it); one summary line
//       per case.
//   agentbench start --packets=FILE --peer=HOST:PORT --oid=OID [--limit=S]
//                    -- PROGRAM [ARG...]
//       starts PROGRAM and reports, from its start on the monotonic clock,
//       when the processor saw its AgentX session opened and its first
//       registration answered, and when the master first answered OID with
//       a value; then stops it.
//   agentbench passthru --listen=PATH
//       a pass-through client on the channel: each AgentX client of PATH
//       gets a channel device of its own, its PDUs going out in channel
//       packets and the processor's back to it, so that a stock subagent
//       can be walked through the simulated processor too.
//
// Measuring tools, not tests: they assert nothing about times.
#pragma once

#include "kesta_snmp.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace agentbench {

// --name=value arguments up to the first that is not one (or up to "--").
struct Args {
    std::multimap<std::string, std::string> opts;
    std::vector<std::string> rest;
    std::string get(const std::string &name, const std::string &def = "") const;
    long number(const std::string &name, long def) const;
};
Args parse_args(int argc, char **argv, int first);

// Monotonic nanoseconds.
std::int64_t now_ns();

// An SNMPv2c session's settings for the master's SNMP port: --peer and
// --community (default "public"), no retries.
struct ManagerSession {
    std::string peer, community;
    netsnmp_session s;
    ManagerSession(const Args &a, long timeout_us);
    ManagerSession(const ManagerSession &) = delete;
    ManagerSession &operator=(const ManagerSession &) = delete;
};

int walk_main(const Args &a);
int start_main(const Args &a);
int passthru_main(const Args &a);

}  // namespace agentbench
