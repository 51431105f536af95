// The one writer of syslog messages for the system's own log lines.
//
// Each message goes to the host's log socket "/dev/log" (placed under
// KESTA_ROOT, so a test collects the lines a daemon writes) as one datagram
// in the classic form "<PRI>Mmm dd hh:mm:ss ident[pid]: text". A missing or
// full log socket drops the message silently, as syslog does.
#pragma once

#include <string_view>

namespace kesta {

inline constexpr const char *kSyslogSocket = "/dev/log";

// `facility` and `priority` as in <syslog.h>; `with_pid` adds "[pid]".
void syslog_send(std::string_view ident, int facility, int priority, std::string_view text,
                 bool with_pid = true);

}  // namespace kesta
