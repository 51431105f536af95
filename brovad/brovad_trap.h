// brovad's trap relay: every AgentX Notify-PDU that reaches the reverse mode
// (from the management processor over the channel, or from the agent over
// /var/agentx/brovad) goes out as one SNMPv1 trap to each trap target of the
// host's own SNMP configuration, /etc/vmware/snmp.xml, through the SNMP
// class library VureDev. Each reverse-mode process loads the targets and
// the host's address once, at its start.
#pragma once

#include "vb.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One trap target as the configuration gives it: "address@port/community".
struct TrapTarget {
    std::string address;               // at most 31 characters
    unsigned short port = 162;         // 162 when the entry names none
    std::string community = "public";  // "public" when the entry names none
};

// 1 when host SNMP is enabled in the configuration.
extern int snmp_enabled;
// The first three targets of the configuration, in file order.
extern std::vector<TrapTarget> trapTargets;
// Target entries seen while parsing, kept or not.
extern int numDest;
// The host's vmk0 IPv4 address as text, empty when none was found; VureDev
// puts it into every SNMPv1 trap as the agent address.
extern char host_ipaddr[32];

// snmpEnabled(), and when that is 1 also get_host_ipaddress(); the result
// of snmpEnabled().
int host_snmp_enabled();
// Parses the configuration into snmp_enabled and trapTargets.
int snmpEnabled();
// Fills host_ipaddr from /opt/kesta/ipv4.txt.
void get_host_ipaddress();

// What a Notify-PDU's bindings make of a trap: the time stamp (sysUpTime),
// the trap identity (snmpTrapOID) and the bindings to relay.
struct NotifyTrap {
    uint32_t uptime = 0;
    std::string trap_oid;
    std::vector<vuredev::Vb> vbs;
};
// Walks the bindings of the Notify-PDU in `buf` (`len` bytes received). The
// walk is bounded by the header's payload length and by `len`; a binding
// that does not fit, or of a type that cannot be measured, ends it and what
// was gathered stands. The number of bindings walked.
int walk_notify(const uint8_t *buf, std::size_t len, NotifyTrap &out);

// Relays one Notify-PDU of `len` bytes: 1 when its trap OID names the
// management processor's reset ("6061"), 0 otherwise (also when host SNMP
// is disabled).
int send_trap_to_host(const uint8_t *buf, std::size_t len);
// Builds the trap and sends it to every target; 1.
int sendSNMPTrap(const std::string &trapOid, uint32_t uptime, const std::vector<vuredev::Vb> &vbs);

// The debug name of an AgentX value type into `typeStr` (64 bytes, cleared
// first); the empty text for a type without one.
void get_vbtype_str(int type, char *typeStr);

// The trap relay's debug log: like debuglog, but always under "brovad_rev".
void log(const char *format, ...) __attribute__((format(printf, 1, 2)));
