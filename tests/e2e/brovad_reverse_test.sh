#!/usr/bin/env bash
# brovad's reverse mode beside its forward proxy: the simulated processor's
# notifications and kestad's copies on /var/agentx/brovad reach snmptrapd as
# SNMPv1 traps, one per trap target of snmp.xml (the first three, each with
# its own port and community); the processor's reset notification costs a
# goodbye and a new registration; the listener's marker goes while kestad is
# away; -D ends both processes; host SNMP disabled starts nothing.
source "$(dirname "$0")/lib.sh"
e2e_begin lumo5
MARKER=$KESTA_ROOT/opt/kesta/brova_rev.text
DISABLED='brovad_rev\[[0-9]+\]: ESXi Host SNMP disabled\. Cannot run BROVA Reverse Proxy\.$'
# Four targets: the first three get every trap, each its own community.
E2E_REV_TARGETS_AT() { echo "127.0.0.1@$1/public;127.0.0.1@$1/second;127.0.0.1@$1/third;127.0.0.1@$1/fourth"; }

# Host SNMP disabled: both reverse-mode processes say so and end, status 0.
E2E_AGENTX=$E2E_DIR/agentx.sock
e2e_snmp_peers
e2e_mpsim_start
e2e_snmp_xml false "127.0.0.1@$E2E_TRAP_PORT/public"
e2e_reverse_start nowait
rc=0; wait "$E2E_REVERSE_PID" || rc=$?
expect_eq "$rc/$(cat "$E2E_DIR/brovad_rev.status")" "0/0" "exit status of a reverse mode without host SNMP"
e2e_wait_log "$E2E_SYSLOG" "$DISABLED" 5 || fail "no disabled message: $(cat "$E2E_SYSLOG")"
expect_eq "$(e2e_count "$E2E_SYSLOG" "$DISABLED")" 2 "disabled messages (loop and listener)"
expect_eq "$(e2e_count "$E2E_PACKETS" '^rev dev=')" 0 "registrations without host SNMP"
[ -e "$MARKER" ] && fail "a marker without host SNMP"
expect_eq "$(cat "$KESTA_ROOT/opt/kesta/ipv4.txt")" \
  "$(cat "$KESTA_ROOT/fixture/cmd/localcli/network_ip_interface_ipv4_get.out")" "the -R IPv4 listing"

# The chain, with four targets.
e2e_snmp_xml true "$(E2E_REV_TARGETS_AT "$E2E_TRAP_PORT")"
e2e_reverse_start
e2e_brovad_start
e2e_kestad_start
grep -qE '^rev dev=[0-9]+ hello svc=13$' "$E2E_PACKETS" || fail "no reverse hello on service 13"
expect_eq "$(grep -E '^rev dev=[0-9]+ connect ' "$E2E_PACKETS" | sed 's/dev=[0-9]* //')" "rev connect session=0" \
  "the connect"
e2e_wait_log "$E2E_SYSLOG" 'brovad_rev\[[0-9]+\]: BMC Reverse Proxy Connected\.$' 5 || fail "no reverse connect message"

# A Notify of the processor: one SNMPv1 trap per target, the time stamp and
# enterprise from sysUpTime.0 and snmpTrapOID.0, the agent address vmk0's.
e2e_mpsim_ctl rev notify 12345 1.3.6.1.4.1.232.0.11003 int:1.3.6.1.4.1.232.11.2.8.1.0=7 >/dev/null
for _ in $(seq 50); do [ "$(e2e_v1_traps 'specific=\.11003 ' | wc -l)" -ge 3 ] && break; sleep 0.1; done
e2e_expect_lines "the processor's Notify" "$(e2e_v1_traps 'specific=\.11003 ' | sort)" <<'T'
V1TRAP agent=192.0.2.21 enterprise=.1.3.6.1.4.1.232 generic=6 specific=.11003 uptime=12345 TRAP, SNMP v1, community public	.1.3.6.1.4.1.232.11.2.8.1.0 = INTEGER: 7
V1TRAP agent=192.0.2.21 enterprise=.1.3.6.1.4.1.232 generic=6 specific=.11003 uptime=12345 TRAP, SNMP v1, community second	.1.3.6.1.4.1.232.11.2.8.1.0 = INTEGER: 7
V1TRAP agent=192.0.2.21 enterprise=.1.3.6.1.4.1.232 generic=6 specific=.11003 uptime=12345 TRAP, SNMP v1, community third	.1.3.6.1.4.1.232.11.2.8.1.0 = INTEGER: 7
T

# The bindings' conversions: Counter32 and Gauge32 as INTEGER, TimeTicks
# kept, Counter64, Null and the community binding left out, strings whole
# (a zero byte inside), an address and an OID value.
e2e_mpsim_ctl rev notify 5 1.3.6.1.4.1.232.0.11020 \
  c32:1.3.6.1.4.1.232.1.1.0=4294967295 tt:1.3.6.1.4.1.232.1.2.0=99 int:1.3.6.1.4.1.232.1.3.0=1 \
  c64:1.3.6.1.4.1.232.1.4.0=5 int:1.3.6.1.4.1.232.1.5.0=-2 gauge:1.3.6.1.4.1.232.1.6.0=3 \
  str:1.3.6.1.6.3.18.1.4.0=7075626c6963 null:1.3.6.1.4.1.232.1.7.0 str:1.3.6.1.4.1.232.1.8.0=610062 \
  ip:1.3.6.1.4.1.232.1.9.0=192.0.2.99 oid:1.3.6.1.4.1.232.1.10.0=1.3.6.1.4.1.232.99 \
  opaque:1.3.6.1.4.1.232.1.11.0=01000203 >/dev/null
for _ in $(seq 50); do [ "$(e2e_v1_traps 'specific=\.11020 ' | wc -l)" -ge 3 ] && break; sleep 0.1; done
e2e_expect_lines "the converted bindings" "$(e2e_v1_traps 'specific=\.11020 .*community public' | tr '\t' '\n' | tail -n +2)" <<'T'
.1.3.6.1.4.1.232.1.1.0 = INTEGER: -1
.1.3.6.1.4.1.232.1.2.0 = Timeticks: (99) 0:00:00.99
.1.3.6.1.4.1.232.1.3.0 = INTEGER: 1
.1.3.6.1.4.1.232.1.5.0 = INTEGER: -2
.1.3.6.1.4.1.232.1.6.0 = INTEGER: 3
.1.3.6.1.4.1.232.1.8.0 = Hex-STRING: 61 00 62
.1.3.6.1.4.1.232.1.9.0 = IpAddress: 192.0.2.99
.1.3.6.1.4.1.232.1.10.0 = OID: .1.3.6.1.4.1.232.99
.1.3.6.1.4.1.232.1.11.0 = Hex-STRING: 01 00 02 03
T
expect_eq "$(e2e_v1_traps 'specific=\.11020 ' | wc -l)" 3 "traps of the converted Notify"

# A Response from the processor is no notification: nothing goes out.
before=$(e2e_v1_traps | wc -l)
e2e_mpsim_ctl rev raw 0112000000000000000000000000000008000000000000000000000000 >/dev/null

# vmnic0 loses its link: 18012 reaches snmptrapd through snmpd and, from the
# listener, as SNMPv1 traps; then vmnic2 and vmnic4 in one check: two more.
e2e_kestad_wait_poking "$E2E_SYSLOG" 'brovad_rev\[[0-9]+\]: BROVAD Reverse Proxy Connected\.$' 1 30 ||
  fail "kestad did not connect to the listener"
[ -e "$MARKER" ] || fail "no marker while the listener serves kestad"
sed -i 's/^linkStatus = .*/linkStatus = Down/' "$KESTA_ROOT/fixture/nicmgmt/vmnic0.conf"
e2e_kestad_wait_poking "$E2E_TRAPS" 'specific=\.18012 .*community third' 1 60 || fail "no link-lost v1 trap: $(tail -3 "$E2E_TRAPS")"
THROUGH_SNMPD='= OID: \.1\.3\.6\.1\.4\.1\.232\.0\.18012'
expect_eq "$(e2e_count "$E2E_TRAPS" "$THROUGH_SNMPD")" 1 "link-lost traps through snmpd"
expect_eq "$(e2e_v1_traps 'specific=\.18012 ' | wc -l)" 3 "link-lost v1 traps"
expect_eq "$(e2e_v1_traps | wc -l)" "$((before + 3))" "v1 traps after the Response and the link loss"
sed -i 's/^linkStatus = .*/linkStatus = Down/' "$KESTA_ROOT/fixture/nicmgmt/vmnic2.conf" \
  "$KESTA_ROOT/fixture/nicmgmt/vmnic4.conf"
e2e_kestad_wait_poking "$E2E_TRAPS" 'specific=\.18012 .*community third' 3 60 || fail "no two link-lost v1 traps"
expect_eq "$(e2e_v1_traps 'specific=\.18012 ' | wc -l)" 9 "link-lost v1 traps after two more"

# The processor's reset notification: relayed, then the goodbye, then a new
# registration.
hellos=$(e2e_count "$E2E_PACKETS" '^rev dev=[0-9]+ hello ')
e2e_mpsim_ctl rev notify 77 1.3.6.1.4.1.232.0.6061 >/dev/null
e2e_wait_log "$E2E_PACKETS" '^rev dev=[0-9]+ goodbye$' 10 || fail "no goodbye after the reset notification"
for _ in $(seq 100); do [ "$(e2e_count "$E2E_PACKETS" '^rev dev=[0-9]+ hello ')" -gt "$hellos" ] && break; sleep 0.1; done
[ "$(e2e_count "$E2E_PACKETS" '^rev dev=[0-9]+ hello ')" -gt "$hellos" ] || fail "no new hello after the goodbye"
expect_eq "$(e2e_count "$E2E_PACKETS" '^rev dev=[0-9]+ goodbye$')" 1 "goodbyes"
expect_eq "$(e2e_v1_traps 'specific=\.6061 uptime=77 ' | wc -l)" 3 "reset traps relayed"

# kestad goes: the marker is gone for the listener's pause, then back.
kill -TERM "$E2E_AGENT_PID"
wait "$E2E_AGENT_PID" 2>/dev/null || true
for _ in $(seq 50); do [ -e "$MARKER" ] || break; sleep 0.1; done
[ -e "$MARKER" ] && fail "the marker stays after kestad left"
for _ in $(seq 100); do [ -e "$MARKER" ] && break; sleep 0.1; done
[ -e "$MARKER" ] || fail "the marker is not back after the pause"

# -D while the listener waits in accept: the stop file, the marker gone,
# the flag cleared, and both processes end.
e2e_mpsim_ctl ipmi set RXHVM6 01 >/dev/null
byes=$(e2e_count "$E2E_PACKETS" '^rev dev=[0-9]+ goodbye$')
e2e_brovad_cmd -D
expect_eq "$E2E_OUT" "Stopping BROVA Reverse Proxy Service..."$'\n'"Disabling BROVA Reverse Mode..." "output of -D"
[ -e "$MARKER" ] && fail "the marker stays after -D"
expect_eq "$(e2e_mpsim_ctl ipmi get RXHVM6)" "ok 00" "the flag after -D"
for _ in $(seq 30); do [ -z "$(e2e_reverse_procs)" ] && break; sleep 0.1; done
expect_eq "$(e2e_reverse_procs)" "" "reverse-mode processes after -D"
e2e_wait_log "$E2E_SYSLOG" 'brovad_rev\[[0-9]+\]: BROVA Reverse Proxy Service shutting down\.\.\.$' 2 || fail "no shutdown message"
expect_eq "$(e2e_count "$E2E_PACKETS" '^rev dev=[0-9]+ goodbye$')" "$((byes + 1))" "goodbyes at the stop"

# -D while the listener pauses after kestad hung up: the marker is away, so
# -D says nothing runs, yet its stop file ends the loop at once, with a
# goodbye, and the listener at the end of its pause; the marker stays away
# and nothing more is relayed.
connects=$(e2e_count "$E2E_SYSLOG" 'brovad_rev\[[0-9]+\]: BROVAD Reverse Proxy Connected\.$')
e2e_reverse_start
e2e_kestad_start
e2e_kestad_wait_poking "$E2E_SYSLOG" 'brovad_rev\[[0-9]+\]: BROVAD Reverse Proxy Connected\.$' "$((connects + 1))" 30 ||
  fail "kestad did not connect to the new listener"
kill -TERM "$E2E_AGENT_PID"
wait "$E2E_AGENT_PID" 2>/dev/null || true
for _ in $(seq 50); do [ -e "$MARKER" ] || break; sleep 0.1; done
[ -e "$MARKER" ] && fail "the marker stays after kestad left"
e2e_mpsim_ctl ipmi set RXHVM6 01 >/dev/null
byes=$(e2e_count "$E2E_PACKETS" '^rev dev=[0-9]+ goodbye$')
e2e_brovad_cmd -D
expect_eq "$E2E_OUT" "BROVA Reverse Proxy Service is Not Running."$'\n'"Disabling BROVA Reverse Mode..." \
  "output of -D in the listener's pause"
[ -f "$KESTA_ROOT/opt/kesta/stop_brova_rev.text" ] || fail "no stop file from -D in the listener's pause"
expect_eq "$(e2e_mpsim_ctl ipmi get RXHVM6)" "ok 00" "the flag after -D in the listener's pause"
for _ in $(seq 30); do [ "$(e2e_count "$E2E_PACKETS" '^rev dev=[0-9]+ goodbye$')" -gt "$byes" ] && break; sleep 0.1; done
expect_eq "$(e2e_count "$E2E_PACKETS" '^rev dev=[0-9]+ goodbye$')" "$((byes + 1))" \
  "goodbyes of the loop after -D in the listener's pause"
traps=$(e2e_v1_traps | wc -l)
expect_eq "$(e2e_mpsim_ctl rev notify 88 1.3.6.1.4.1.232.0.11003)" "err no host registered" \
  "the processor's Notify after -D in the listener's pause"
for _ in $(seq 100); do [ -z "$(e2e_reverse_procs)" ] && break; sleep 0.1; done
expect_eq "$(e2e_reverse_procs)" "" "reverse-mode processes after -D in the listener's pause"
[ -e "$MARKER" ] && fail "the marker is back after -D in the listener's pause"
expect_eq "$(e2e_v1_traps | wc -l)" "$traps" "v1 traps after -D in the listener's pause"
echo "1 passed, 0 failed"
