// net-snmp's headers in the order they must come; every agent file that
// talks to net-snmp includes this header instead of the library's own.
#pragma once

// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>
// clang-format on
