#!/usr/bin/env bash
# kestad against snmpd as its master on /var/agentx/bmc (where brovad
# serves it on a host): the Open it sends, its groups through snmpd, the
# cold-start trap, a SET answered at once as by a read-only agent, a master
# restart with one reopen timer, and a stop by SIGTERM.
source "$(dirname "$0")/lib.sh"
e2e_begin lumo5
E2E_SNMPD_ARGS=-d
E2E_SNMPD_CONF="rwcommunity private 127.0.0.1"
e2e_kestad_begin

# The Open: timeout 120 (0x78) and three reserved bytes, o.id
# 1.3.6.1.4.1.232.11.2.2.4.0.25 (8 arcs after the prefix 1.3.6.1.4), o.descr
# "KESTA VMware AgentX sub-agent" (29 bytes, padded to 32); integers in the
# host's byte order.
# (The readers of the PDU list read it whole: one that stopped early would
# fail the pipeline on a broken pipe.)
open_hex=$(e2e_snmpd_agentx_pdus | awk '$2 == "type=1" && !n++ {sub("hex=", "", $4); print $4}')
[ -n "$open_hex" ] || fail "snmpd got no Open: $(head -40 "$E2E_SNMPD_LOG")"
expect_eq "${open_hex:0:8}" 01010000 "Open header: version, type, flags"
hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }
le32() { local v; for v; do printf '%02x%02x%02x%02x' $((v & 255)) $((v >> 8 & 255)) $((v >> 16 & 255)) $((v >> 24)); done; }
expect_eq "${open_hex:40}" \
  "78000000""08040000$(le32 1 232 11 2 2 4 0 25)$(le32 29)$(hex 'KESTA VMware AgentX sub-agent')000000" \
  "Open payload"
grep -q 'NET-SNMP version [0-9.]* KESTA AgentX subagent connected' "$E2E_AGENT_LOG" \
  || fail "no connect message: $(cat "$E2E_AGENT_LOG")"
# Both log channels: net-snmp's on standard error with time stamps, ours in
# syslog under the daemon's name.
grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} kestad ver 650\.11\.1\.5-16 is running\.\.\.$' "$E2E_AGENT_LOG" \
  || fail "no start message on standard error"
grep -qE 'kestad\[[0-9]+\]: kestad ver 650\.11\.1\.5-16: Supported server detected\.$' "$E2E_SYSLOG" \
  || fail "no start message in syslog: $(cat "$E2E_SYSLOG")"

# The cold start: snmpd sends one of its own, kestad's is the second.
for _ in $(seq 300); do
  [ "$(e2e_count "$E2E_TRAPS" '1\.3\.6\.1\.6\.3\.1\.1\.5\.1')" -ge 2 ] && break
  sleep 0.1
done
expect_eq "$(e2e_count "$E2E_TRAPS" '1\.3\.6\.1\.6\.3\.1\.1\.5\.1')" 2 "cold-start traps at snmptrapd"

# The host and NIC groups through snmpd; the health array has 256 bytes in
# this daemon, the NIC module's byte (14) saying OK.
e2e_wait_answer 1.3.6.1.4.1.232.18.1.1 'INTEGER: 1' || fail "the NIC group is not served"
e2e_expect_walk "revisions" "$(e2e_snmpbulkwalk 1.3.6.1.4.1.232.11.1; e2e_snmpbulkwalk 1.3.6.1.4.1.232.18.1)" <<'T'
1.3.6.1.4.1.232.11.1.1.0|INTEGER: 1
1.3.6.1.4.1.232.11.1.2.0|INTEGER: 35
1.3.6.1.4.1.232.11.1.3.0|INTEGER: 2
1.3.6.1.4.1.232.18.1.1.0|INTEGER: 1
1.3.6.1.4.1.232.18.1.2.0|INTEGER: 45
1.3.6.1.4.1.232.18.1.3.0|INTEGER: 2
T
# Whole walks of both groups, in order (snmpbulkwalk fails on an OID that
# does not increase), hold the host's NICs and file systems. A table loaded
# before the collector's first files of its source stays empty for its
# cache time (60 s for the NICs, 120 s for the file systems, not sped up):
# the first walk of the host group waits for the file systems' files, which
# a loaded machine's collector may take a while to make.
for _ in $(seq 600); do [ -e "$KESTA_ROOT/tmp/kestafsys.done" ] && break; sleep 0.1; done
for _ in $(seq 90); do
  nic=$(e2e_snmpbulkwalk 1.3.6.1.4.1.232.18) || fail "walk of 232.18: $nic"
  host=$(e2e_snmpbulkwalk 1.3.6.1.4.1.232.11) || fail "walk of 232.11: $host"
  grep -q '232\.18\.2\.2\.1\.1\.21\.' <<<"$nic" && grep -q '232\.11\.2\.4\.1\.1\.2\.' <<<"$host" && break
  sleep 1
done
e2e_expect_walk "host group" "$host" <<'T'
1.3.6.1.4.1.232.11.2.4.1.1.2.0|STRING: "VMFS-6 on /vmfs/volumes/datastore1"
T
expect_eq "$(grep -c '^\.1\.3\.6\.1\.4\.1\.232\.18\.2\.2\.1\.1\.21\.' <<<"$nic")" 6 "logical interface names"
health=$(e2e_snmpget -Oqv 1.3.6.1.4.1.232.11.2.10.7.0 | tr -d '"' | tr -s ' \n' ' ')
read -ra bytes <<<"$health"
expect_eq "${#bytes[@]}" 256 "octets of the health array"
expect_eq "${bytes[14]}" 02 "the NIC module's health byte"

# A SET is refused at once as notWritable, and the session stays.
start=$SECONDS
out=$(snmpset -v2c -c private -On -t 5 -r 0 "127.0.0.1:$E2E_SNMP_PORT" 1.3.6.1.4.1.232.18.1.1.0 i 5 2>&1) || true
grep -q 'Reason: notWritable' <<<"$out" || fail "SET answer: $out"
[ $((SECONDS - start)) -le 2 ] || fail "the SET took $((SECONDS - start)) s"
e2e_snmpget -Oqv 1.3.6.1.4.1.232.18.1.1.0 | grep -qx 1 || fail "no answer after the SET"
expect_eq "$(e2e_count "$E2E_AGENT_LOG" 'KESTA AgentX subagent connected')" 1 "session opens after the SET"

# snmpd goes away: the master's socket is gone and kestad tries once per
# 15 s interval with its one reopen timer, silently apart from the failed
# connects; back within one interval once snmpd listens again.
e2e_snmpd_stop
sleep 31
tries=$(e2e_count "$E2E_AGENT_LOG" 'Failed to connect to the agentx master agent')
[ "$tries" -ge 1 ] && [ "$tries" -le 3 ] || fail "$tries connect tries in 31 s while the master was away"
grep -q 'AgentX master disconnected us' "$E2E_AGENT_LOG" && fail "a disconnect message was logged"
e2e_snmpd_start
restarted=$SECONDS
e2e_kestad_wait_connected 2 || fail "no reconnect: $(tail -5 "$E2E_AGENT_LOG")"
[ $((SECONDS - restarted)) -le 17 ] || fail "reconnected only after $((SECONDS - restarted)) s"
e2e_wait_answer 1.3.6.1.4.1.232.18.1.1 'INTEGER: 1' 20 || fail "no answer after the master came back"

# SIGTERM: the shutdown lines, a Close to the master, the collector's files
# gone, the two children stopped by name, brovad's address listing kept.
children=$(ps -o pid=,comm= --ppid "$E2E_AGENT_PID")
dc=$(awk '$2 == "kestad-dc" {print $1}' <<<"$children")
dhx=$(awk '$2 == "kestad-dhx" {print $1}' <<<"$children")
[ -n "$dc" ] && [ -n "$dhx" ] || fail "children: $children"
for _ in $(seq 100); do [ -e "$KESTA_ROOT/opt/kesta/ipv4.txt" ] && break; sleep 0.1; done
cmp -s "$KESTA_ROOT/opt/kesta/ipv4.txt" "$KESTA_ROOT/fixture/cmd/localcli/network_ip_interface_ipv4_get.out" \
  || fail "/opt/kesta/ipv4.txt is not the IPv4 interface listing"
touch "$KESTA_ROOT/tmp/kesta-left.txt"
kill -TERM "$E2E_AGENT_PID"
rc=0; wait "$E2E_AGENT_PID" || rc=$?
expect_eq "$rc" 0 "exit status after SIGTERM"
e2e_wait_log "$E2E_SYSLOG" 'kestad\[[0-9]+\]: performing shutdown\.\.\.$' 1 || fail "no shutdown start in syslog"
e2e_wait_log "$E2E_SYSLOG" 'kestad\[[0-9]+\]: kestad ver 650\.11\.1\.5-16: kestad has shutdown\.$' 1 \
  || fail "no shutdown message: $(tail -5 "$E2E_SYSLOG")"
[ "$(e2e_snmpd_agentx_pdus | awk '$2 == "type=2"' | wc -l)" -ge 1 ] || fail "no Close PDU at snmpd"
for pid in $dc $dhx; do kill -0 "$pid" 2>/dev/null && fail "child $pid still runs"; done
ls "$KESTA_ROOT"/tmp/kesta*.txt >/dev/null 2>&1 && fail "collector files left: $(ls "$KESTA_ROOT/tmp")"
[ -e "$KESTA_ROOT/opt/kesta/ipv4.txt" ] || fail "/opt/kesta/ipv4.txt was removed"
echo "1 passed, 0 failed"
