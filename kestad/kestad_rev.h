// kestad's reverse link: while brovad's reverse proxy waits (its marker
// /opt/kesta/brova_rev.text exists), kestad holds a Unix stream connection
// to /var/agentx/brovad and writes a copy of every AgentX Notify it sends
// there. It never reads from it, and the link never blocks or stops the
// daemon: a copy that cannot be written at once is dropped.
#pragma once

#include <cstddef>

// The link's socket, -1 when none; the result of its last connect, 0
// connected, -1 not.
extern int brova_sockfd;
extern int rev_connect;
// The marker's name in /opt/kesta, and its path as last composed.
extern const char brovaRevFile[];
extern char brova_rev_file[256];

// 1 when the marker exists, else 0.
int brova_rev_running();
// One silent connect attempt; always 0, the outcome is in brova_sockfd and
// rev_connect.
int brovad_rev_connect();

// Once per pass of the main loop, after the SNMP pass: connects while the
// marker exists, closes the link when it is gone.
void brova_rev_upkeep();
// The send path's copy of one Notify PDU (whole, as the master was sent it).
void brova_rev_copy(const void *pdu, std::size_t len);
// At shutdown: closes the link without a message.
void brova_rev_close();
